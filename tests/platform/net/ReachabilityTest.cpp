/*
 * Checks that an override decides what IsReachable() reports, in either direction, until
 * std::nullopt clears it and the device's answer counts again.
 */
#include <gtest/gtest.h>

#include "platform/net/Reachability.h"

namespace {

using Platform::Reachability;

TEST(ReachabilityTest, OverrideWinsUntilCleared) {
  const bool device = Reachability::QueryDevice();
  // The opposite value goes first: an override equal to the device's answer would pass even if
  // ignored.
  Reachability::SetOverride(!device);
  EXPECT_EQ(Reachability::IsReachable(), !device);
  Reachability::SetOverride(device);
  EXPECT_EQ(Reachability::IsReachable(), device);
  Reachability::SetOverride(std::nullopt);
  EXPECT_EQ(Reachability::Override(), std::nullopt);
  EXPECT_EQ(Reachability::IsReachable(), device);
}

}  // namespace
