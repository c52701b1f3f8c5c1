/*
 * Fetches the user's holdings, lists them in the chosen order and puts a chosen one up for sale.
 * HoldingCardView is a routine that waits for the answer, sorts it and adds one tile per frame;
 * the start, the sort buttons and the catalogue's arrival each begin a new run of it. The runs
 * share the stored response, the request in flight and buildGeneration, by which an older run
 * notices that it has been replaced. A tapped tile sets the target holding in OnOpenModal, and
 * OnListing later combines it with the typed price.
 */
#include "client/market/MarketListingInitializer.h"

#include "client/api/APIURIConst.h"
#include "client/api/ApiHttpClient.h"
#include "client/api/ControllerError.h"
#include "client/api/MarketController.h"
#include "client/api/records/GachaResponse.h"
#include "client/api/records/JsonDecoder.h"
#include "client/cards/CardManager.h"
#include "client/frame/SceneLoadRequest.h"
#include "client/home/CardRarityLook.h"
#include "client/home/HoldingCardSorter.h"
#include "client/login/GameManager.h"
#include "client/market/ListingPrice.h"
#include "client/market/MarketCardView.h"
#include "platform/core/Log.h"
#include "platform/text/PercentEncoding.h"

namespace Corvel::Application {

using Corvel::Data::Type::SortType;
using Manager::CardManager;
using Manager::GameManager;
using Scripts::Controller::MarketController;
using Scripts::Domain::HoldingCardSorter;
using Scripts::Domain::Market::ListingPrice;
using Scripts::Presentation::Presenter::Market::MarketCardView;
using Scripts::Presentation::Presenter::Market::MarketScreenSupport;

void MarketListingInitializer::Awake() {
  Platform::Weak<MarketListingInitializer> self(this);
  // Skips a button the screen lacks. `this` is used only while Awake runs, for Own; the click
  // handler itself keeps just the weak reference and the member function to call.
  auto bind = [this, self](Platform::Button* button, void (MarketListingInitializer::*action)()) {
    if (!button) return;
    Own(button->onClick.Connect([self, action] {
      if (auto* me = self.Get()) (me->*action)();
    }));
  };
  bind(rareSortButton.Get(), &MarketListingInitializer::OnRareSort);
  bind(getSortButton.Get(), &MarketListingInitializer::OnGetSort);
  bind(undoButton.Get(), &MarketListingInitializer::OnUndo);
  bind(listingButton.Get(), &MarketListingInitializer::OnListing);
  bind(listingCancelButton.Get(), &MarketListingInitializer::OnCloseModal);
  // Nothing to list until a card has been chosen.
  if (Platform::Button* listing = listingButton.Get()) listing->SetInteractable(false);
  requestLock.Add(listingButton);
  if (GameManager* game = GameManager::Instance()) game->UpdateHoldingCardRequest({});
  cardManager = &CardManager::Instance();
}

void MarketListingInitializer::Start() {
  SetSortButtons();
  StartRoutine(OnStart());
}

void MarketListingInitializer::OnDestroy() {
  if (catalogueHandlers) MarketScreenSupport::RemoveCatalogueHandlers(*catalogueHandlers);
  catalogueHandlers.reset();
}

void MarketListingInitializer::SetSortButtons() {
  // Name keeps the states the screen definition gives the buttons.
  if (sortType == SortType::Name) return;
  // The button of the current order is switched off and the other on: with Rare, the rare button
  // is disabled and the get button enabled.
  if (Platform::Button* rare = rareSortButton.Get())
    rare->SetInteractable(sortType != SortType::Rare);
  if (Platform::Button* get = getSortButton.Get()) get->SetInteractable(sortType != SortType::Get);
}

void MarketListingInitializer::OnRareSort() {
  OnClear();
  // Set before the routine starts, because HoldingCardView reads the order from this field when it
  // sorts.
  sortType = SortType::Rare;
  StartRoutine(HoldingCardView());
  SetSortButtons();
}

void MarketListingInitializer::OnGetSort() {
  OnClear();
  sortType = SortType::Get;
  StartRoutine(HoldingCardView());
  SetSortButtons();
}

void MarketListingInitializer::OnClear() {
  MarketScreenSupport::Clear(container.Get());
}

Platform::Routine MarketListingInitializer::OnStart() {
  // Registers the catalogue handlers at most once; their callback begins a new build, which can
  // reuse holdings that have already arrived.
  if (cardManager->CardList()->empty() && !catalogueHandlers) {
    Platform::Weak<MarketListingInitializer> self(this);
    catalogueHandlers = MarketScreenSupport::RefreshCatalogue([self] {
      if (auto* me = self.Get()) me->StartRoutine(me->HoldingCardView());
    });
  }
  co_await HoldingCardView();
}

Platform::Routine MarketListingInitializer::HoldingCardView() {
  // Each build takes a number; an older build ends at its next step once a newer one has begun.
  const std::uint64_t generation = ++buildGeneration;

  // Once the holdings are stored, a re-sort skips this whole block and goes straight to sorting,
  // with no network traffic.
  if (!response) {
    if (!holdingsRequest) {
      GameManager* game = GameManager::Instance();
      // With no signed-in user the id is empty and the request is still sent.
      std::string userId = game && game->LoginUser() ? game->LoginUser()->Id() : std::string();
      std::string address = Scripts::Controller::Core::APIURIConst::BaseURI() + "user/" +
                            Platform::Text::PercentEncode(userId) + "/holding_cards";
      holdingsRequest = Scripts::Controller::Core::ApiHttpClient::Get().Send("GET", address);
    }
    // This copy keeps the request alive after the member is reset below, where its error and body
    // are still needed.
    std::shared_ptr<Platform::HttpRequest> request = holdingsRequest;
    // If build 1 is waiting here when a sort button starts build 2, build 1 wakes, sees 1 != 2 and
    // ends, leaving holdingsRequest in place for build 2 to wait on. A request that is already
    // done passes without a yield, so no newer build can slip in.
    while (!request->IsDone()) {
      co_await Platform::NextFrame();
      if (generation != buildGeneration) co_return;
    }
    // Only the newest build gets here; it settles the request for every later one.
    holdingsRequest.reset();
    // Both failure paths below leave the response empty with the request already reset, so the
    // next build sends a fresh one.
    if (!request->Error().empty()) {
      MarketScreenSupport::Popup(request->Error(), [] {
        Scripts::Domain::SceneLoadRequest(Scripts::Data::Definition::LoadableSceneOption::Login,
                                          false)
            .LoadScene();
      });
      co_return;
    }
    auto decoded = Scripts::Data::DecodeBody<Scripts::Data::Response::GachaResponse>(*request);
    if (!decoded) {
      Platform::Log::Error("listing screen: the holdings answer could not be read: " +
                           decoded.Error());
      Scripts::Controller::Core::ControllerError::DisconnectedServer();
      co_return;
    }
    response = decoded.Value();
  }

  // Needed even after the clear in the sort handlers: a build started by the catalogue's arrival
  // has had none, and an older build may have placed tiles.
  OnClear();
  std::vector<HoldingCardSorter::Entry> ordered =
      HoldingCardSorter::Sort(response->Data(), sortType);
  if (Platform::GameObject* note = emptyNote.Get()) note->SetActive(ordered.empty());
  Platform::Weak<MarketListingInitializer> self(this);
  // The sorted entries live in this routine's own frame, so the references stay valid across the
  // yield at the end of each pass.
  for (const HoldingCardSorter::Entry& entry : ordered) {
    // Checked before a tile is added. If build 3 has placed 5 tiles when build 4 clears the list,
    // build 3 resumes here, sees 3 != 4 and ends without adding a sixth to the new list.
    if (generation != buildGeneration) co_return;
    const HoldingPtr& holding = entry.holding;
    const CardPtr& card = entry.card;
    Platform::GameObject* copy = MarketScreenSupport::AddItem(cardItemTemplate, container.Get());
    // Ends the whole build; tiles placed so far stay.
    if (!copy) co_return;
    Platform::RawImage* raw = copy->GetComponentInChildren<Platform::RawImage>();
    if (!raw) raw = copy->AddComponent<Platform::RawImage>();
    if (auto* button = copy->GetComponentInChildren<Platform::Button>()) {
      // Copies the shared pointer, so the holding outlives the sorted list.
      Own(button->onClick.Connect([self, holding] {
        if (auto* me = self.Get()) me->OnOpenModal(holding);
      }));
    }
    Presentation::CardRarityLook::ApplyFrame(*raw, card.get());
    if (auto* stars = copy->FindChild("Stars")) {
      if (auto* label = stars->GetComponent<Platform::Label>())
        Presentation::CardRarityLook::ApplyStars(*label, card.get());
    }
    raw->SetTexture(MarketCardView::Picture(card));
    // One tile per frame: 60 holdings take 60 frames to appear, and a sort button can interrupt
    // between any two.
    co_await Platform::NextFrame();
  }
}

void MarketListingInitializer::OnOpenModal(HoldingPtr holdingCard) {
  // The list has logged a card the catalogue does not know already.
  CardPtr card = cardManager->GetCard(holdingCard->CardId());
  StartRoutine(LoadTexture(card));
  if (Platform::Label* name = cardNameText.Get())
    name->SetText(MarketCardView::WindowName(card, holdingCard->CardId()));
  // The move comes last because the lookups above still read the card id from the parameter.
  listingTargetHoldingCard = std::move(holdingCard);
  if (Platform::Button* listing = listingButton.Get()) listing->SetInteractable(true);
  // Follows the enabling above, so that a lock still held by an earlier listing has the final say
  // on the button.
  requestLock.Apply();
  if (Platform::GameObject* m = modalWindow.Get()) m->SetActive(true);
}

Platform::Routine MarketListingInitializer::LoadTexture(CardPtr card) {
  if (Platform::RawImage* image = cardImage.Get()) {
    image->SetTexture(nullptr);
    image->SetTexture(MarketCardView::Picture(card));
    Presentation::CardRarityLook::ApplyFrame(*image, card.get());
  }
  co_await Platform::NextFrame();
}

void MarketListingInitializer::OnListing() {
  if (!listingTargetHoldingCard) return;
  Platform::InputField* field = priceField.Get();
  // A missing field gives empty text, which the price rule counts as too low.
  const std::string text = field ? field->Text() : std::string();
  ListingPrice::Result price = ListingPrice::Read(text);
  // "10000" stops here and "0" at the next check, while "9999" passes. Both checks come before the
  // lock is taken, so a rejected price leaves nothing to release.
  if (price.verdict == ListingPrice::Verdict::TooHigh) {
    MarketScreenSupport::Popup(PriceTooHighMessage);
    return;
  }
  if (price.verdict == ListingPrice::Verdict::TooLow) {
    MarketScreenSupport::Popup(PriceTooLowMessage);
    return;
  }
  if (!requestLock.Acquire(*this)) return;
  std::function<void()> done = requestLock.Releaser();
  // Serves as both the refusal and the failure callback, so either one shows the same message and
  // releases the lock.
  auto failed = [done](const std::string& error) {
    Platform::Log::Warning("listing screen: a listing failed: " + error);
    MarketScreenSupport::Popup(ListingFailedMessage);
    done();
  };
  MarketController::CreateMarketConfirmedRequest(
      *listingTargetHoldingCard, price.price,
      [done] {
        MarketScreenSupport::Popup(ListedMessage,
                                   [] { MarketScreenSupport::RefreshUserAndOpenMarket(); });
        done();
      },
      failed, failed);
}

void MarketListingInitializer::OnCloseModal() {
  // Puts back a price that is too low, so the next card cannot be listed at the price typed for
  // this one. The target holding is kept until another tile is tapped.
  if (Platform::InputField* field = priceField.Get()) field->SetText("0");
  if (Platform::GameObject* m = modalWindow.Get()) m->SetActive(false);
}

void MarketListingInitializer::OnUndo() {
  MarketScreenSupport::RefreshUserAndOpenMarket();
}

}  // namespace Corvel::Application
