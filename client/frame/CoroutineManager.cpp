/*
 * Feeds queued routines to the engine from a loop running on the runner component, which is
 * created on demand.
 */
#include "client/frame/CoroutineManager.h"

namespace Corvel::Application::Manager {

CoroutineManager* CoroutineManager::Instance() {
  // The weak handle tests false once the runner has been destroyed, which is how a replacement
  // comes to be made after a screen change.
  if (!instance) {
    Platform::Engine* engine = Platform::Engine::Current();
    if (!engine) return nullptr;
    Platform::GameObject* host = engine->CreateObject("CoroutineManager");
    instance = Platform::Weak<CoroutineManager>(host->AddComponent<CoroutineManager>());
  }
  return instance.Get();
}

void CoroutineManager::StartCoroutineRequest(Platform::Routine routine) {
  requests.push_back(std::move(routine));
}

void CoroutineManager::Start() {
  StartRoutine(UpdateRoutine());
}

Platform::Routine CoroutineManager::UpdateRoutine() {
  for (;;) {
    if (!requests.empty()) {
      Platform::Routine next = std::move(requests.front());
      // The entry is moved out and removed before its routine starts, so a routine that queues
      // another one while starting finds the queue in order.
      requests.pop_front();
      StartRoutine(std::move(next));
    }
    co_await Platform::NextFrame();
  }
}

}  // namespace Corvel::Application::Manager
