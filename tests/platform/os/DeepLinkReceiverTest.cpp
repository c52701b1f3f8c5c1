#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/os/DeepLinkReceiver.h"

namespace {

using Platform::DeepLinkReceiver;

TEST(DeepLinkReceiver, WhatCountsAsALinkOfTheScheme) {
  struct Case {
    std::string url;
    const char* scheme;
    bool link;
  };
  const Case cases[] = {
      {"corvel://login?token=x", "corvel", true},
      {"CORVEL://login", "corvel", true},
      {"corvel:x", "Corvel", true},
      {"corvel:", "corvel", false},
      {"corvelx://login", "corvel", false},
      {"https://corvel/", "corvel", false},
      {"/tmp/corvel://", "corvel", false},
      {"corvel://a\nb", "corvel", false},
      {"corvel://" + std::string(DeepLinkReceiver::kMaxLinkBytes, 'a'), "corvel", false},
      {"other://x", "other", true},
      {"x://y", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeepLinkReceiver::IsLinkOf(c.url, c.scheme), c.link) << c.url << " / " << c.scheme;
  }
}

TEST(DeepLinkReceiver, SchemeComesFromTheSetting) {
  Platform::Settings::Set("deep_link_scheme", "");
  EXPECT_EQ(DeepLinkReceiver::Scheme(), "corvel");
  Platform::Settings::Set("deep_link_scheme", "cards");
  EXPECT_EQ(DeepLinkReceiver::Scheme(), "cards");
  Platform::Settings::Set("deep_link_scheme", "");
}

TEST(DeepLinkReceiver, DeliverRaisesTheSignalAtOnceAndLogsNoQuery) {
  std::vector<std::string> got;
  std::vector<std::string> lines;
  auto listener =
      Platform::Log::AddListener([&](const Platform::LogEntry& e) { lines.push_back(e.message); });
  Platform::Connection c = DeepLinkReceiver::Instance().LinkActivated().Connect(
      [&](const std::string& url) { got.push_back(url); });
  DeepLinkReceiver::Instance().Deliver("corvel://login?token=SECRET");
  DeepLinkReceiver::Instance().Deliver("corvel://second");
  c.Disconnect();
  DeepLinkReceiver::Instance().Deliver("corvel://unheard");
  Platform::Log::RemoveListener(listener);
  EXPECT_THAT(got, ::testing::ElementsAre("corvel://login?token=SECRET", "corvel://second"));
  for (const std::string& line : lines) {
    EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("SECRET")));
  }
  EXPECT_THAT(lines, ::testing::Contains("deep link: corvel://login"));
}

}  // namespace
