#pragma once
// What the window shows when the first screen cannot be loaded (its definition is missing or
// cannot be read): a plain message that names the file and the reason, drawn without any screen
// definition, instead of an empty window. It lives among the persistent objects as
// "ScreenFailure/Message".
//
// Hazard: the message is built from the engine's own widgets in code; it depends on nothing from
// the screens directory, which is what failed.
#include <memory>
#include <string>

#include "platform/core/Engine.h"

namespace Corvel::Application {

class ScreenFailureNotice {
 public:
  static constexpr const char* ObjectName = "ScreenFailure";

  // Watches `load`, the load of the first screen: when it ends in failure, shows the notice.
  static void Watch(Platform::Engine& engine, std::shared_ptr<Platform::SceneOperation> load);
  // The notice's text for a failed load of `sceneName` ("the file ... could not be read").
  static std::string Text(const std::string& sceneName, const std::string& error);

 private:
  static void Show(Platform::Engine& engine, const std::string& text);
};

}  // namespace Corvel::Application
