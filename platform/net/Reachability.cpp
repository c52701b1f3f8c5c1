/*
 * Answers from one process-wide override when it is set, otherwise asks the device anew.
 */
#include "platform/net/Reachability.h"

namespace Platform {

namespace {

std::optional<bool>& OverrideValue() {
  static std::optional<bool> value;
  return value;
}

}  // namespace

bool Reachability::IsReachable() {
  // Tests for presence, not value: an override of false returns false.
  if (OverrideValue()) return *OverrideValue();
  return QueryDevice();
}

void Reachability::SetOverride(std::optional<bool> reachable) {
  OverrideValue() = reachable;
}

std::optional<bool> Reachability::Override() {
  return OverrideValue();
}

}  // namespace Platform
