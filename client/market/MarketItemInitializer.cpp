/*
 * Shows the signed-in user's listings as a grid and lets one be withdrawn from a window. Start
 * leads to HoldingCardView, which requests the listings and passes an accepted answer to
 * BuildList; each tile built there carries its card and listing into OnOpenModal, and that ties
 * the withdraw button to OnCancel for this one listing. Two generation counters decide which
 * answers may build, and the request lock spans the time from a tap to the server's answer. Awake
 * has to run before Start, because it sets the card manager that OnStart uses.
 */
#include "client/market/MarketItemInitializer.h"

#include "client/api/MarketController.h"
#include "client/cards/CardManager.h"
#include "client/home/CardRarityLook.h"
#include "client/login/GameManager.h"
#include "client/market/MarketCardView.h"
#include "platform/core/Log.h"

namespace Corvel::Application {

using Manager::CardManager;
using Manager::GameManager;
using Scripts::Controller::MarketController;
using Scripts::Presentation::Presenter::Market::MarketCardView;
using Scripts::Presentation::Presenter::Market::MarketScreenSupport;

void MarketItemInitializer::Awake() {
  // Handlers capture this weak reference, not the raw pointer, so a click or an answer that comes
  // after the component is gone finds null and does nothing.
  Platform::Weak<MarketItemInitializer> self(this);
  if (Platform::Button* undo = undoButton.Get()) {
    Own(undo->onClick.Connect([self] {
      if (auto* me = self.Get()) me->OnUndo();
    }));
  }
  if (Platform::Button* close = listingCancelButton.Get()) {
    Own(close->onClick.Connect([self] {
      if (auto* me = self.Get()) me->OnCloseModal();
    }));
  }
  if (GameManager* game = GameManager::Instance()) game->UpdateHoldingCardRequest({});
  // OnStart dereferences this pointer without a check, so it has to be set here.
  cardManager = &CardManager::Instance();
  requestLock.Add(listingButton);
}

void MarketItemInitializer::Start() {
  OnStart();
}

void MarketItemInitializer::OnDestroy() {
  if (catalogueHandlers) MarketScreenSupport::RemoveCatalogueHandlers(*catalogueHandlers);
  catalogueHandlers.reset();
}

void MarketItemInitializer::OnStart() {
  // The check on the handlers keeps a repeated call from registering a second set, of which only
  // one could be removed in OnDestroy.
  if (cardManager->CardList()->empty() && !catalogueHandlers) {
    Platform::Weak<MarketItemInitializer> self(this);
    catalogueHandlers = MarketScreenSupport::RefreshCatalogue([self] {
      if (auto* me = self.Get()) me->HoldingCardView();
    });
  }
  HoldingCardView();
}

void MarketItemInitializer::HoldingCardView() {
  GameManager* game = GameManager::Instance();
  // This return comes before a generation is taken, so the grid and the empty note stay as they
  // are.
  if (!game || !game->LoginUser()) {
    Platform::Log::Warning("own listings: no signed-in user is known; the list stays empty");
    return;
  }
  // Numbers the requests in the order they are sent. Say 1 and 2 are both under way: if 2 answers
  // first, builtGeneration becomes 2 and answer 1 is dropped, since 1 <= 2; if 1 answers first it
  // builds, and 2 replaces it later.
  const std::uint64_t generation = ++requestedGeneration;
  Platform::Weak<MarketItemInitializer> self(this);
  MarketController::GetMarketsByUserRequest(*game->LoginUser(),
                                            [self, generation](std::vector<ListingPtr> listings) {
                                              MarketItemInitializer* me = self.Get();
                                              // An answer older than the list shown would bring
                                              // back what a later answer replaced.
                                              if (!me || generation <= me->builtGeneration) return;
                                              me->builtGeneration = generation;
                                              me->BuildList(listings);
                                            },
                                            {});
}

void MarketItemInitializer::BuildList(const std::vector<ListingPtr>& listings) {
  Platform::GameObject* parent = container.Get();
  MarketScreenSupport::Clear(parent);
  // Set for both outcomes, so a note shown for an empty answer disappears when a later one has
  // listings.
  if (Platform::GameObject* note = emptyNote.Get()) note->SetActive(listings.empty());
  Platform::Weak<MarketItemInitializer> self(this);
  for (const ListingPtr& listing : listings) {
    CardPtr card = MarketCardView::Find(listing->CardId());
    Platform::GameObject* copy = MarketScreenSupport::AddItem(cardItemTemplate, parent);
    // A tile that could not be made costs only its own listing; the rest of the grid is still
    // built.
    if (!copy) continue;
    Platform::RawImage* raw = copy->GetComponentInChildren<Platform::RawImage>();
    if (!raw) raw = copy->AddComponent<Platform::RawImage>();
    Presentation::CardRarityLook::ApplyFrame(*raw, card.get());
    if (auto* stars = copy->FindChild("Stars")) {
      if (auto* label = stars->GetComponent<Platform::Label>())
        Presentation::CardRarityLook::ApplyStars(*label, card.get());
    }
    if (auto* button = copy->GetComponentInChildren<Platform::Button>()) {
      // The shared pointers are captured by value, which keeps the card and the listing alive
      // after the answer's vector is gone.
      Own(button->onClick.Connect([self, card, listing] {
        if (auto* me = self.Get()) me->OnOpenModal(card, listing);
      }));
    }
    if (auto* price = copy->FindChild("PriceText")) {
      if (auto* label = price->GetComponentInChildren<Platform::Label>())
        label->SetText(std::to_string(listing->Price()));
    }
    StartRoutine(LoadImage(Platform::Weak<Platform::RawImage>(raw), card));
  }
}

void MarketItemInitializer::OnOpenModal(CardPtr card, ListingPtr marketByUser) {
  StartRoutine(LoadImage(cardImage, card));
  if (Platform::RawImage* image = cardImage.Get())
    Presentation::CardRarityLook::ApplyFrame(*image, card.get());
  if (Platform::Label* price = priceText.Get())
    price->SetText(std::to_string(marketByUser->Price()));
  if (Platform::Label* name = cardNameText.Get())
    name->SetText(MarketCardView::WindowName(card, marketByUser->CardId()));
  // Without this, opening listing A and then B could leave A's handler connected, and one tap
  // would withdraw both.
  withdrawConnection.Disconnect();
  if (Platform::Button* withdraw = listingButton.Get()) {
    Platform::Weak<MarketItemInitializer> self(this);
    std::string marketId = marketByUser->MarketId();
    withdrawConnection = withdraw->onClick.Connect([self, marketId] {
      if (auto* me = self.Get()) me->OnCancel(marketId);
    });
  }
  // Done before the window appears, because a withdrawal begun in an earlier opening may still be
  // waiting for its answer.
  requestLock.Apply();
  if (Platform::GameObject* m = modalWindow.Get()) m->SetActive(true);
}

void MarketItemInitializer::OnCancel(const std::string& marketId) {
  if (!requestLock.Acquire(*this)) return;
  // Shared by the three callbacks below. Each outcome has to call it, or the lock would stay held
  // and later taps would end at Acquire.
  std::function<void()> done = requestLock.Releaser();
  MarketController::DeleteMarketConfirmedRequest(
      marketId,
      [done] {
        MarketScreenSupport::Popup(WithdrawnMessage,
                                   [] { MarketScreenSupport::RefreshUserAndOpenMarket(); });
        done();
      },
      [done](const std::string& refusal) {
        Platform::Log::Warning("own listings: a withdrawal was refused: " + refusal);
        MarketScreenSupport::Popup(MarketScreenSupport::WithdrawalFailedMessage);
        done();
      },
      // A network or HTTP failure has had the request layer's popup; the window stays open.
      [done](const std::string& error) {
        Platform::Log::Warning("own listings: a withdrawal failed: " + error);
        done();
      });
}

void MarketItemInitializer::OnUndo() {
  MarketScreenSupport::RefreshUserAndOpenMarket();
}

void MarketItemInitializer::OnCloseModal() {
  // Only hides the window: a withdrawal already sent goes on, and its outcome is still reported.
  if (Platform::GameObject* m = modalWindow.Get()) m->SetActive(false);
}

Platform::Routine MarketItemInitializer::LoadImage(Platform::Weak<Platform::RawImage> rawImage,
                                                   CardPtr card) {
  // The target is held weakly because a rebuild may have removed the tile in the meantime.
  if (Platform::RawImage* raw = rawImage.Get()) raw->SetTexture(MarketCardView::Picture(card));
  co_await Platform::NextFrame();
}

}  // namespace Corvel::Application
