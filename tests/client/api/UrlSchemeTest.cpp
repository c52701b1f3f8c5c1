/*
 * Checks that UrlScheme::Combine leaves one slash at each seam: extra slashes there collapse,
 * those inside a part stay, and an empty last part still gives a closing slash, as in "user?x=1/".
 */
#include <gtest/gtest.h>

#include "client/api/UrlScheme.h"

namespace {

using Corvel::Scripts::Controller::Core::UrlScheme;

TEST(UrlSchemeTest, JoinsPartsWithSingleSlashes) {
  struct Case {
    std::vector<std::string> parts;
    std::string joined;
  } cases[] = {
      {{"https://h/api/", "user?access_token=t"}, "https://h/api/user?access_token=t"},
      {{"https://h/api/", "/timeline"}, "https://h/api/timeline"},
      {{"https://h/api/", "timeline"}, "https://h/api/timeline"},
      {{"https://h/api/user?x=1", ""}, "https://h/api/user?x=1/"},
      {{"https://h/api//", "//a//", "b"}, "https://h/api/a/b"},
      {{"a/b", "c/d"}, "a/b/c/d"},
      {{"", ""}, "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlScheme::Combine(c.parts), c.joined);
}

}  // namespace
