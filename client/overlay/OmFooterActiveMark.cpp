/*
 * Looks for a screen name among the loaded scenes and returns the match, which the gacha and menu
 * presenters keep as `marked`.
 */
#include "client/overlay/OmFooterActiveMark.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Corvel::Presentation::Presenter::OverlayMenu::Footer {

bool OmFooterActiveMark::Apply(Platform::Button* button, const std::string& sceneName) {
  // Those presenters call this before their own null check.
  if (!button) return false;
  Platform::GameObject* mark = button->Owner()->FindChild(ActiveImageName);
  if (!mark) {
    Platform::Log::Warning("footer button '" + button->Owner()->Name() +
                           "' has no child 'ActiveImage': add one to the overlay's definition");
    return false;
  }
  // Hidden first, so a missing engine or no match leaves it hidden: with only "home" loaded,
  // "menu" stays at {0, 0}.
  mark->MutableRect().localScale = {0, 0};
  Platform::Engine* engine = Platform::Engine::Current();
  if (!engine) return false;
  for (const std::string& loaded : engine->LoadedSceneNames()) {
    if (loaded == sceneName) {
      mark->MutableRect().localScale = {1, 1};
      return true;
    }
  }
  return false;
}

}  // namespace Corvel::Presentation::Presenter::OverlayMenu::Footer
