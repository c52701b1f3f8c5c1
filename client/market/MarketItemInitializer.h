#pragma once
// The own-listings screen "market_item": the signed-in user's listings as a grid of cards; a tap
// opens a window with the picture and the price and a button that withdraws that listing; the
// back button refreshes the user and the holdings and returns to the market screen.
//
// Hazards:
// - With an empty card catalogue the list is built at once (placeholders) and again when the
//   catalogue arrives. Each build asks the server afresh; an answer builds only when no later
//   request's answer has built already, and every build replaces the list, so the user never
//   sees a doubled list and the latest request wins.
// - The withdraw button acts only on the listing the window shows (its action is replaced at
//   each opening). A withdrawal counts as done only when the server confirms it.
// - The catalogue handlers belong to this screen and are removed when it is destroyed.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "client/api/records/ICard.h"
#include "client/api/records/MarketByUser.h"
#include "client/dialogs/RequestButtonLock.h"
#include "client/market/MarketScreenSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Signal.h"
#include "platform/core/TemplateRef.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RawImage.h"

namespace Corvel::Application {

namespace Manager {
class CardManager;
}

class MarketItemInitializer : public Platform::Component {
 public:
  using CardPtr = std::shared_ptr<const Scripts::Data::Entity::ICard>;
  using ListingPtr = std::shared_ptr<const Scripts::Data::Entity::MarketByUser>;

  static constexpr const char* WithdrawnMessage = "出品を取り消しました。";

  static void DeclareFields(Platform::FieldList<MarketItemInitializer>& f) {
    f.Add("cardItemTemplate", &MarketItemInitializer::cardItemTemplate)
        .Add("container", &MarketItemInitializer::container)
        .Add("modalWindow", &MarketItemInitializer::modalWindow)
        .Add("priceText", &MarketItemInitializer::priceText)
        .Add("cardImage", &MarketItemInitializer::cardImage)
        .Add("undoButton", &MarketItemInitializer::undoButton)
        .Add("listingButton", &MarketItemInitializer::listingButton)
        .Add("listingCancelButton", &MarketItemInitializer::listingCancelButton)
        .Add("cardNameText", &MarketItemInitializer::cardNameText)
        .Add("emptyNote", &MarketItemInitializer::emptyNote);
  }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void OnStart();
  void HoldingCardView();
  void OnOpenModal(CardPtr card, ListingPtr marketByUser);
  void OnCancel(const std::string& marketId);
  void OnUndo();
  void OnCloseModal();
  Platform::Routine LoadImage(Platform::Weak<Platform::RawImage> rawImage, CardPtr card);

 private:
  void BuildList(const std::vector<ListingPtr>& listings);

  Platform::TemplateRef cardItemTemplate;
  Platform::Weak<Platform::GameObject> container;
  Platform::Weak<Platform::GameObject> modalWindow;
  Platform::Weak<Platform::Label> priceText;
  Platform::Weak<Platform::RawImage> cardImage;
  Platform::Weak<Platform::Button> undoButton;
  Platform::Weak<Platform::Button> listingButton;
  Platform::Weak<Platform::Button> listingCancelButton;
  // The card's name with its stars in the window (optional).
  Platform::Weak<Platform::Label> cardNameText;
  // Shown once the list has arrived empty (optional).
  Platform::Weak<Platform::GameObject> emptyNote;
  Manager::CardManager* cardManager = nullptr;

  std::uint64_t requestedGeneration = 0;
  std::uint64_t builtGeneration = 0;
  Platform::Connection withdrawConnection;
  // The withdrawal sends one request per tap, across reopenings of the window.
  Manager::RequestButtonLock requestLock;
  std::optional<Scripts::Presentation::Presenter::Market::MarketScreenSupport::HandlerIds>
      catalogueHandlers;
};

}  // namespace Corvel::Application
