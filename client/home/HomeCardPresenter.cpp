/*
 * Picks the holdings to show, turns each into a picture object over several frames, and rescales
 * the placed objects when the scroll view reports a move. Holdings come from the session or,
 * failing that, from one request, and both ways meet in the same loading routine. That routine
 * fills two lists: the looked-up cards, and weak references to the placed objects, which the
 * scroll handler reads.
 */
#include "client/home/HomeCardPresenter.h"

#include <cmath>

#include "client/api/UserController.h"
#include "client/cards/CardManager.h"
#include "client/cards/CardTextureLoader.h"
#include "client/home/CardRarityLook.h"
#include "client/home/HoldingCardSorter.h"
#include "client/login/GameManager.h"
#include "platform/ui/RawImage.h"

namespace Corvel::Presentation::Presenter::Card {

using Corvel::Data::Type::SortType;
using Scripts::Domain::HoldingCardSorter;

void HomeCardPresenter::Start() { HoldingCardObjectCreateRequest(); }

// An empty session list leads to a request, which needs the signed-in user's id. The answer may
// come after this screen is gone, hence the weak reference.
void HomeCardPresenter::HoldingCardObjectCreateRequest() {
  Application::Manager::GameManager* game = Application::Manager::GameManager::Instance();
  if (!game) return;
  HoldingList holdings = game->HoldingCardList();
  if (!holdings.empty()) {
    StartRoutine(LoadCards(GetLimList(holdings)));
    return;
  }
  if (!game->LoginUser()) return;
  Platform::Weak<HomeCardPresenter> self(this);
  Scripts::Controller::UserController::GetUserHoldingCard(
      game->LoginUser()->Id(),
      [self](HoldingList fetched) {
        if (HomeCardPresenter* me = self.Get()) me->StartRoutine(me->LoadCards(GetLimList(fetched)));
      },
      {});
}

HomeCardPresenter::HoldingList HomeCardPresenter::GetLimList(const HoldingList& holdingCards) {
  HoldingList chosen;
  for (const auto& entry : HoldingCardSorter::Sort(holdingCards, SortType::Rare)) {
    // The cut comes after sorting, so of 12 holdings the two ranked last drop out.
    if (chosen.size() == MaxCards) break;
    chosen.push_back(entry.holding);
  }
  return chosen;
}

Platform::Routine HomeCardPresenter::LoadCards(HoldingList holdingCardList) {
  Application::Manager::CardManager& catalogue = Application::Manager::CardManager::Instance();
  // Looked up before the first wait; a null card keeps its place and gets an object named
  // "Card_unknown".
  for (const auto& holding : holdingCardList) cardList.push_back(catalogue.GetCard(holding->CardId()));
  co_await Platform::NextFrame();
  for (std::size_t i = 0; i < cardList.size(); ++i) {
    Platform::GameObject* card = CreateCard(cardList[i]);
    co_await Platform::NextFrame();
    // Looked up again after each wait, as the container may have gone meanwhile; loading then
    // stops and the remaining cards stay unplaced.
    Platform::GameObject* parent = container.Get();
    if (!parent) co_return;
    card->SetParent(parent);
    card->MutableRect().localScale = {1, 1};
    card->MutableRect().anchoredPosition = {0, 0};
    card->SetActive(true);
    cardObjectTransformList.emplace_back(card);
  }
}

Platform::GameObject* HomeCardPresenter::CreateCard(const CardPtr& card) {
  Platform::Engine* engine = Platform::Engine::Current();
  // Made inactive under this component's object, so it is seen only once it sits in the strip.
  Platform::GameObject* object =
      engine->CreateObject("Card_" + (card ? card->Id() : std::string("unknown")), Owner());
  object->SetActive(false);
  object->MutableRect().sizeDelta = size;
  auto* picture = object->AddComponent<Platform::RawImage>();
  picture->SetRaycastTarget(false);
  picture->SetCornerRadius(12);
  picture->SetBorderWidth(3);
  CardRarityLook::ApplyFrame(*picture, card.get());
  if (auto* loader = Scripts::Domain::CardTextureLoader::Instance()) {
    loader->SetFront(card.get(), picture);
  }
  return object;
}

float HomeCardPresenter::ScaleAt(float distance) {
  float d = std::fabs(distance) - DeadDistance;
  if (d > FadeRange) return 0.0f;
  // Neither factor is positive here, so the scale is never negative: at distance 700, d is -500
  // and the result is -1000 / 500 × -0.3 = 0.6.
  return (d - FadeRange) / FadeRange * (-ScaleFactor);
}

void HomeCardPresenter::OnUpdateCards(Platform::Vec2) {
  Platform::ScrollRect* scroll = scrollRect.Get();
  if (!scroll) return;
  Platform::GameObject* viewport = scroll->Viewport();
  Platform::GameObject* content = scroll->Content();
  viewportWidth = viewport ? viewport->LocalRect().w : 0.0f;
  contentAreaWidth = content ? content->LocalRect().w : 0.0f;
  // In content units: with content 3000 wide, a viewport of 880 and the scroll halfway, 2120 × 0.5
  // + 440 = 1500, so a card at x 1500 is drawn largest.
  position = (contentAreaWidth - viewportWidth) * scroll->HorizontalNormalizedPosition() +
             ReferenceOffset;
  for (const auto& weak : cardObjectTransformList) {
    Platform::GameObject* card = weak.Get();
    if (!card) continue;
    float s = ScaleAt(card->Rect().anchoredPosition.x - position);
    card->MutableRect().localScale = {s, s};
  }
}

}  // namespace Corvel::Presentation::Presenter::Card
