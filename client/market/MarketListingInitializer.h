#pragma once
// The listing screen "market_listing": every card the user holds, in rarity or acquisition
// order; a tap opens a window where the user types a price and puts the card up for sale; the
// back button refreshes the user and the holdings and returns to the market screen.
//
// Hazards:
// - The holdings are fetched at most once per load of the screen and reused by every re-sort.
//   Builds run one at a time: a new one (a sort button, the catalogue's arrival) ends the one
//   before at its next step and replaces its items, and a build that starts while the holdings
//   are still arriving waits for the same request instead of sending another, so the list is
//   never doubled or mixed.
// - The listing button is not interactable until a card has been chosen.
// - A listing counts as created only when the server confirms it.
// - The catalogue handlers belong to this screen and are removed when it is destroyed.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "client/api/records/GachaResponse.h"
#include "client/api/records/ICard.h"
#include "client/api/records/IHoldingCard.h"
#include "client/dialogs/RequestButtonLock.h"
#include "client/market/SortType.h"
#include "client/market/MarketScreenSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/TemplateRef.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "platform/ui/RawImage.h"

namespace Corvel::Application {

namespace Manager {
class CardManager;
}

class MarketListingInitializer : public Platform::Component {
 public:
  using CardPtr = std::shared_ptr<const Scripts::Data::Entity::ICard>;
  using HoldingPtr = std::shared_ptr<const Scripts::Data::Entity::IHoldingCard>;
  using HoldingList = std::vector<HoldingPtr>;

  static constexpr const char* PriceTooLowMessage = "価格は1コイン以上に設定する必要があります。";
  static constexpr const char* PriceTooHighMessage = "価格を9999コイン以上に設定はできません。";
  static constexpr const char* ListedMessage = "登録が完了しました。";
  static constexpr const char* ListingFailedMessage = "登録に失敗しました。";

  static void DeclareFields(Platform::FieldList<MarketListingInitializer>& f) {
    f.Add("cardItemTemplate", &MarketListingInitializer::cardItemTemplate)
        .Add("container", &MarketListingInitializer::container)
        .Add("sortType", &MarketListingInitializer::sortType)
        .Add("rareSortButton", &MarketListingInitializer::rareSortButton)
        .Add("getSortButton", &MarketListingInitializer::getSortButton)
        .Add("modalWindow", &MarketListingInitializer::modalWindow)
        .Add("priceField", &MarketListingInitializer::priceField)
        .Add("cardImage", &MarketListingInitializer::cardImage)
        .Add("undoButton", &MarketListingInitializer::undoButton)
        .Add("listingButton", &MarketListingInitializer::listingButton)
        .Add("listingCancelButton", &MarketListingInitializer::listingCancelButton)
        .Add("cardNameText", &MarketListingInitializer::cardNameText)
        .Add("emptyNote", &MarketListingInitializer::emptyNote);
  }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void OnRareSort();
  void OnGetSort();
  void OnClear();
  Platform::Routine OnStart();
  Platform::Routine HoldingCardView();
  void OnOpenModal(HoldingPtr holdingCard);
  Platform::Routine LoadTexture(CardPtr card);
  void OnListing();
  void OnCloseModal();
  void OnUndo();

  Corvel::Data::Type::SortType CurrentSortType() const { return sortType; }
  const HoldingPtr& ListingTargetHoldingCard() const { return listingTargetHoldingCard; }

 private:
  void SetSortButtons();

  Platform::TemplateRef cardItemTemplate;
  Platform::Weak<Platform::GameObject> container;
  Corvel::Data::Type::SortType sortType = Corvel::Data::Type::SortType::Rare;
  Platform::Weak<Platform::Button> rareSortButton;
  Platform::Weak<Platform::Button> getSortButton;
  Platform::Weak<Platform::GameObject> modalWindow;
  Platform::Weak<Platform::InputField> priceField;
  Platform::Weak<Platform::RawImage> cardImage;
  Platform::Weak<Platform::Button> undoButton;
  Platform::Weak<Platform::Button> listingButton;
  Platform::Weak<Platform::Button> listingCancelButton;
  // The chosen card's name with its stars in the window (optional).
  Platform::Weak<Platform::Label> cardNameText;
  // Shown once the holdings have arrived empty (optional).
  Platform::Weak<Platform::GameObject> emptyNote;
  Manager::CardManager* cardManager = nullptr;

  // The holdings answer; empty until the first successful fetch.
  std::optional<Scripts::Data::Response::GachaResponse> response;
  HoldingPtr listingTargetHoldingCard;
  // The listing sends one request per tap, across reopenings of the window.
  Manager::RequestButtonLock requestLock;

  // The holdings request in flight, shared by every build that waits for it.
  std::shared_ptr<Platform::HttpRequest> holdingsRequest;
  std::uint64_t buildGeneration = 0;
  std::optional<Scripts::Presentation::Presenter::Market::MarketScreenSupport::HandlerIds>
      catalogueHandlers;
};

}  // namespace Corvel::Application
