#pragma once
// A change of main screen: "loading" goes on top, one frame later the target replaces every
// screen, the overlay menu is added when asked, and "loading" is unloaded. LoadScene queues this
// on the routine runner and returns at once; it can be bound directly as a click action.
#include <string>

#include "client/frame/LoadableSceneOption.h"
#include "platform/core/Routine.h"

namespace Corvel::Scripts::Domain {

class SceneLoadRequest {
 public:
  static constexpr const char* OverlayMenuSceneName = "OverlayMenu";
  static constexpr const char* LoadingSceneName = "loading";

  SceneLoadRequest(Data::Definition::LoadableSceneOption sceneOption,
                   bool isOverlayMenuSceneEnabled)
      : sceneOption(sceneOption), isOverlayMenuSceneEnabled(isOverlayMenuSceneEnabled) {}

  void LoadScene() const;

  Data::Definition::LoadableSceneOption sceneOption;
  bool isOverlayMenuSceneEnabled;

 private:
  static Platform::Routine LoadRoutine(Data::Definition::LoadableSceneOption option, bool overlay);
};

}  // namespace Corvel::Scripts::Domain
