#pragma once
// Carries the cards of the last draw from the screen that drew them to the result screen: a
// persistent client singleton holding the drawn holdings in the server's order (duplicates
// included) until the next draw replaces them.
#include <memory>
#include <vector>

#include "client/api/records/IHoldingCard.h"
#include "client/frame/SingletonBehaviour.h"

namespace Corvel::Application::Manager {

class GachaResultManager : public Utility::SingletonBehaviour<GachaResultManager> {
 public:
  static constexpr const char* kQualifiedName = "Corvel.Application.Manager.GachaResultManager";
  static constexpr const char* ResultSceneName = "gacha_result";

  using HoldingList = std::vector<std::shared_ptr<const Scripts::Data::Entity::IHoldingCard>>;

  // Keeps the list and loads "gacha_result" directly, replacing every screen (no loading screen,
  // no overlay). Does nothing once the app has begun to quit.
  static void StartGachaResult(HoldingList gettingCards);

  const HoldingList& GettingCard() const { return gettingCard; }
  void SetGettingCard(HoldingList list) { gettingCard = std::move(list); }

 private:
  HoldingList gettingCard;
};

}  // namespace Corvel::Application::Manager
