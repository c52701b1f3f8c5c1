#pragma once
// The home screen's strip of the user's best cards: at most ten, rarest first (the rarity order
// of HoldingCardSorter, duplicates kept), placed one per frame into the scroll view's content,
// whose layout arranges them. While the strip scrolls each card is scaled by its distance δ from
// a reference point, s = 0.3 × (1700 − δ) / 500 (1.02 at the point, 0.3 at 1200, nothing from
// 1700 on); the reference point is 440 units right of the viewport's left edge, so a viewport
// 880 units wide puts it at its centre.
//
// The holdings are the session's; when it has none they are fetched once (the answer is not
// kept in the session). Without a signed-in user there is nothing to fetch and the strip stays
// empty. Pictures come from CardTextureLoader: decoded ones at once, others as they arrive. Each
// card object is named "Card_<card id>".
// OnUpdateCards is bound to the scroll view's value change by the screen definition.
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/ICard.h"
#include "client/api/records/IHoldingCard.h"
#include "platform/core/Engine.h"
#include "platform/ui/ScrollRect.h"

namespace Corvel::Presentation::Presenter::Card {

class HomeCardPresenter : public Platform::Component {
 public:
  using HoldingList = std::vector<std::shared_ptr<const Scripts::Data::Entity::IHoldingCard>>;
  using CardPtr = std::shared_ptr<const Scripts::Data::Entity::ICard>;

  static constexpr std::size_t MaxCards = 10;
  static constexpr float ReferenceOffset = 440.0f;
  static constexpr float DeadDistance = 1200.0f;
  static constexpr float FadeRange = 500.0f;
  static constexpr float ScaleFactor = 0.3f;

  static void DeclareFields(Platform::FieldList<HomeCardPresenter>& f) {
    f.Add("scrollRect", &HomeCardPresenter::scrollRect)
        .Add("container", &HomeCardPresenter::container)
        .Add("size", &HomeCardPresenter::size)
        // Filled by the presenter; declared so that tools and tests can name the placed cards.
        .Add("cardObjectTransformList", &HomeCardPresenter::cardObjectTransformList)
        .Method("OnUpdateCards", &HomeCardPresenter::OnUpdateCards);
  }

  void Start() override;

  void HoldingCardObjectCreateRequest();
  // At most ten holdings in display order, as a new list.
  static HoldingList GetLimList(const HoldingList& holdingCards);
  Platform::Routine LoadCards(HoldingList holdingCardList);
  // A new, inactive card object showing the card's front picture (a placeholder without a card).
  Platform::GameObject* CreateCard(const CardPtr& card);
  void OnUpdateCards(Platform::Vec2 scroll);
  // The scale of a card whose centre lies `distance` from the reference point.
  static float ScaleAt(float distance);

  const std::vector<CardPtr>& CardList() const { return cardList; }
  const std::vector<Platform::Weak<Platform::GameObject>>& CardObjects() const {
    return cardObjectTransformList;
  }
  float Position() const { return position; }

 private:
  Platform::Weak<Platform::ScrollRect> scrollRect;
  Platform::Weak<Platform::GameObject> container;
  Platform::Vec2 size{300, 417};
  float viewportWidth = 0;
  float contentAreaWidth = 0;
  float position = 0;
  std::vector<CardPtr> cardList;
  std::vector<Platform::Weak<Platform::GameObject>> cardObjectTransformList;
};

}  // namespace Corvel::Presentation::Presenter::Card
