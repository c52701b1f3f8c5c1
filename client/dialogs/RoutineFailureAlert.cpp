/*
 * Turns the engine's report of a failed routine into a queued popup whose close action loads the
 * login screen.
 */
#include "client/dialogs/RoutineFailureAlert.h"

#include "client/dialogs/PopupManager.h"
#include "client/frame/SceneLoadRequest.h"

namespace Corvel::Application::Manager {

void RoutineFailureAlert::Install(Platform::Engine& engine) {
  engine.SetRoutineFailureListener(&RoutineFailureAlert::Report);
}

void RoutineFailureAlert::Report(const std::string&, const std::string&) {
  // The log line already names the screen, the object and the exception.
  if (Platform::Engine* engine = Platform::Engine::Current(); !engine || engine->IsQuitting()) {
    // No popup is queued without an engine or while it is quitting.
    return;
  }
  PopupManager* popups = PopupManager::Instance();
  if (!popups) return;
  Scripts::Domain::SceneLoadRequest title(Scripts::Data::Definition::LoadableSceneOption::Login,
                                          false);
  // The lambda holds its own copy of title, since it runs after Report has returned.
  popups->OpenRequest(Message, [title] { title.LoadScene(); });
}

}  // namespace Corvel::Application::Manager
