#pragma once
// Whether the device can reach a network. Headless runs and tests set an override (the
// automation op "network" does); otherwise the operating system is asked each time.
//
// On a desktop the question is rough: the answer is true when some interface other than the
// loopback is up, running and has an address. It says nothing about whether a given server
// answers (a captive portal or a dead router still count as reachable), and a machine with only
// the loopback reports false even though a server on the same machine would answer; set the
// override in such setups.
#include <optional>

namespace Platform {

class Reachability {
 public:
  static bool IsReachable();
  // nullopt returns to asking the operating system.
  static void SetOverride(std::optional<bool> reachable);
  static std::optional<bool> Override();
  // The operating system's answer, ignoring any override.
  static bool QueryDevice();
};

}  // namespace Platform
