/*
 * Pairs each component class with a fixed string, so renaming a class leaves the screen
 * definitions valid as long as the string here stays the same.
 */
#include "client/gacha/GachaComponents.h"

#include "client/gacha/CoinGacha.h"
#include "client/gacha/GachaContext.h"
#include "client/gacha/GachaInitializer.h"
#include "client/gacha/GachaResultInitializer.h"
#include "client/gacha/GachaResultManager.h"
#include "client/gacha/RareGacha.h"
#include "client/gacha/TutorialInitializer.h"

namespace Corvel {

void RegisterGachaComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Application::GachaInitializer>("GachaInitializer");
  registry.Register<Application::Context::GachaContext>("GachaContext");
  registry.Register<Domain::Gacha::CoinGacha>("CoinGacha");
  registry.Register<Domain::Gacha::RareGacha>("RareGacha");
  registry.Register<Application::GachaResultInitializer>("GachaResultInitializer");
  // GachaResultManager declares no fields for a definition to fill, unlike GachaInitializer or
  // CoinGacha, so it goes through RegisterPlain.
  registry.RegisterPlain<Application::Manager::GachaResultManager>("GachaResultManager");
  registry.Register<Application::TutorialInitializer>("TutorialInitializer");
}

}  // namespace Corvel
