/*
 * Stores the drawn holdings before it asks the engine for the result screen, whose Awake reads
 * them from the manager to fill its queue.
 */
#include "client/gacha/GachaResultManager.h"

#include "platform/core/Engine.h"

namespace Corvel::Application::Manager {

void GachaResultManager::StartGachaResult(HoldingList gettingCards) {
  GachaResultManager* manager = Instance();
  if (!manager) return;
  manager->gettingCard = std::move(gettingCards);
  if (Platform::Engine* engine = Platform::Engine::Current()) {
    engine->LoadScene(ResultSceneName, Platform::LoadSceneMode::Replace);
  }
}

}  // namespace Corvel::Application::Manager
