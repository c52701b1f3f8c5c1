#include <gtest/gtest.h>

#include "platform/os/SafeUrl.h"

namespace {

TEST(SafeUrl, LogFormKeepsSchemeHostAndPathOnly) {
  struct Case {
    const char* url;
    const char* logged;
  };
  const Case cases[] = {
      {"https://host.test/sign-in?token=SECRET", "https://host.test/sign-in"},
      {"https://host.test:8443/a/b#access_token=SECRET", "https://host.test:8443/a/b"},
      {"https://user:SECRET@host.test/p", "https://host.test/p"},
      {"corvel://login?code=SECRET&state=x", "corvel://login"},
      {"CORVEL:opaque?x=SECRET", "corvel:opaque"},
      {"no scheme at all?SECRET", "no scheme at all"},
      {"https://host.test/a\nwarning: forged", "https://host.test/a?warning: forged"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Platform::SafeUrl::ForLog(c.url), c.logged) << c.url;
  }
}

TEST(SafeUrl, SchemeIsLowercaseAndEmptyWhenMalformed) {
  EXPECT_EQ(Platform::SafeUrl::Scheme("HTTPS://x"), "https");
  EXPECT_EQ(Platform::SafeUrl::Scheme("web+corvel://x"), "web+corvel");
  EXPECT_EQ(Platform::SafeUrl::Scheme("1http://x"), "");
  EXPECT_EQ(Platform::SafeUrl::Scheme("://x"), "");
  EXPECT_EQ(Platform::SafeUrl::Scheme("/path/with:colon"), "");
}

}  // namespace
