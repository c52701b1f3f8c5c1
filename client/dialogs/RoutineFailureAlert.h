#pragma once
// What the user sees when a routine of a screen ends by an exception: the engine has already
// logged it with the host's path (screen and object); this adds the generic error popup, whose
// close button leads to the title screen, so a chain of steps cut short never leaves a screen
// that waits for ever.
//
// Hazard: installed once per engine, by the app's configuration (tests that build their own
// engine install it themselves). A routine that fails on the way to the title screen shows the
// popup again; nothing else repeats.
#include <string>

#include "platform/core/Engine.h"

namespace Corvel::Application::Manager {

class RoutineFailureAlert {
 public:
  static constexpr const char* Message = "エラーが発生しました。";

  static void Install(Platform::Engine& engine);
  static void Report(const std::string& where, const std::string& what);
};

}  // namespace Corvel::Application::Manager
