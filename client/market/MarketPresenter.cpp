/*
 * Fills the market list and runs the window for a single listing, from the tap to the reload.
 * Initialize fetches the listings, CreateMarketItems starts one routine per listing, and each
 * entry's click hands its listing and card to OpenBuyWindow. The window binds Buy and Withdraw to
 * that listing; both pass through one request lock, and closing their success popup leads to
 * RefreshAndReload. Initialize has to run before the window is used, since it gives the lock its
 * buttons.
 */
#include "client/market/MarketPresenter.h"

#include "client/api/MarketController.h"
#include "client/frame/SceneLoadRequest.h"
#include "client/home/CardRarityLook.h"
#include "client/login/GameManager.h"
#include "client/market/MarketCardView.h"
#include "client/market/MarketScreenSupport.h"
#include "platform/core/Log.h"

namespace Corvel::Scripts::Presentation::Presenter::Market {

using Application::Manager::GameManager;
using Controller::MarketController;
using Data::Definition::LoadableSceneOption;

namespace {

// Without a game manager or a signed-in user the balance reads as 0, so a listing with a price
// above 0 counts as unaffordable.
std::int32_t CurrentCoins() {
  GameManager* game = GameManager::Instance();
  return game && game->LoginUser() ? game->LoginUser()->Coin() : 0;
}

std::string CurrentUserId() {
  GameManager* game = GameManager::Instance();
  return game && game->LoginUser() ? game->LoginUser()->Id() : std::string();
}

}  // namespace

void MarketPresenter::Initialize() {
  if (Platform::GameObject* m = modal.Get()) m->SetActive(false);
  if (Platform::GameObject* note = emptyNote.Get()) note->SetActive(false);
  Platform::Weak<MarketPresenter> self(this);
  GetMarketItems([self](std::vector<ItemPtr> items) {
    if (MarketPresenter* me = self.Get()) me->CreateMarketItems(std::move(items));
  });
  if (Platform::Button* close = closeButton.Get()) {
    Own(close->onClick.Connect([self] {
      if (MarketPresenter* me = self.Get()) me->CloseWindow();
    }));
  }
  if (Platform::Button* own = listingCancelButton.Get()) {
    Own(own->onClick.Connect([] { MarketScreenSupport::LoadDirectly("market_item"); }));
  }
  // One lock covers both buttons, so a pending purchase also holds back a withdrawal, and the
  // other way round.
  requestLock.Add(purchaseButton);
  requestLock.Add(onCancelButton);
}

void MarketPresenter::GetMarketItems(std::function<void(std::vector<ItemPtr>)> callback) {
  // The error path only logs and does not call the callback itself, so a failed fetch does not
  // bring up the note for an empty list.
  MarketController::GetAllMarketsRequest(1, std::move(callback), [](const std::string& error) {
    Platform::Log::Warning("market: the list of listings could not be fetched: " + error);
  });
}

void MarketPresenter::CreateMarketItems(std::vector<ItemPtr> items) {
  if (Platform::GameObject* note = emptyNote.Get()) note->SetActive(items.empty());
  for (ItemPtr& item : items) StartRoutine(CreateMarketItem(std::move(item)));
}

// Builds one entry in two steps: copy, picture and frame first, texts and click action after the
// wait. The item is taken by value so the coroutine keeps its own share of it while suspended.
Platform::Routine MarketPresenter::CreateMarketItem(ItemPtr item) {
  // Held weakly, like the widgets below, because the copy can be destroyed during the wait; a raw
  // pointer kept across co_await could dangle.
  Platform::Weak<Platform::GameObject> copy(
      MarketScreenSupport::AddItem(marketItemTemplate, container.Get()));
  if (!copy.Get()) co_return;
  Platform::GameObject* picture = copy.Get()->FindChild("RawImage");
  Platform::GameObject* priceObject = copy.Get()->FindChild("CardPriceText");
  Platform::GameObject* nameObject = copy.Get()->FindChild("CardNameText");
  // Button and image sit on the same child. A missing child or component leaves an empty handle,
  // and only that part of the entry is skipped.
  Platform::Weak<Platform::Button> button(picture ? picture->GetComponent<Platform::Button>()
                                                  : nullptr);
  Platform::Weak<Platform::RawImage> image(picture ? picture->GetComponent<Platform::RawImage>()
                                                   : nullptr);
  Platform::Weak<Platform::Label> priceText(
      priceObject ? priceObject->GetComponent<Platform::Label>() : nullptr);
  Platform::Weak<Platform::Label> nameText(nameObject ? nameObject->GetComponent<Platform::Label>()
                                                      : nullptr);

  CardPtr card = MarketCardView::Find(item->CardId());
  if (Platform::RawImage* raw = image.Get()) {
    raw->SetTexture(MarketCardView::Picture(card));
    Corvel::Presentation::CardRarityLook::ApplyFrame(*raw, card.get());
  }
  co_await Platform::NextFrame();

  if (Platform::Label* price = priceText.Get()) price->SetText(std::to_string(item->Price()));
  if (Platform::Label* name = nameText.Get())
    name->SetText(MarketCardView::ListName(card, item->CardId()));
  if (Platform::Button* b = button.Get()) {
    Platform::Weak<MarketPresenter> self(this);
    Own(b->onClick.Connect([self, item, card] {
      if (MarketPresenter* me = self.Get()) me->OpenBuyWindow(item, card);
    }));
  }
}

void MarketPresenter::OpenBuyWindow(ItemPtr item, CardPtr card) {
  shownItem = item;
  StartRoutine(LoadTexture(card));
  if (Platform::Label* name = cardName.Get())
    name->SetText(MarketCardView::WindowName(card, item->CardId()));

  const std::int32_t coins = CurrentCoins();
  // Widened before subtracting, so the difference is taken in 64 bits and may go negative: 300
  // coins and a price of 500 give -200.
  const std::int64_t after = static_cast<std::int64_t>(coins) - item->Price();
  if (Platform::Label* price = cardPrice.Get()) price->SetText(std::to_string(item->Price()));
  if (Platform::Label* before = oldCoin.Get()) before->SetText(std::to_string(coins));
  if (Platform::Label* rest = newCoin.Get()) {
    // The label's normal colour is taken once, before it is first overwritten. Reading it at each
    // opening would pick up shortageColor after an unaffordable listing and keep it for affordable
    // ones.
    if (!newCoinColorTaken) {
      newCoinColor = rest->Color();
      newCoinColorTaken = true;
    }
    rest->SetText(std::to_string(after));
    rest->SetColor(after < 0 ? shortageColor : newCoinColor);
  }

  const bool own = item->UserId() == CurrentUserId();
  if (Platform::Button* buy = purchaseButton.Get()) {
    buy->Owner()->SetActive(!own);
    // A remainder of exactly 0 still allows the purchase: 500 coins pay a price of 500.
    buy->SetInteractable(after >= 0);
  }
  if (Platform::Button* cancel = onCancelButton.Get()) cancel->Owner()->SetActive(own);
  if (Platform::GameObject* note = shortageNote.Get()) note->SetActive(!own && after < 0);
  if (Platform::GameObject* rows = buyerRows.Get()) rows->SetActive(!own);
  if (Platform::GameObject* note = ownNote.Get()) note->SetActive(own);

  Platform::Weak<MarketPresenter> self(this);
  // Drops the actions bound to the listing shown before, so one tap cannot also buy or withdraw
  // that earlier listing.
  purchaseConnection.Disconnect();
  cancelConnection.Disconnect();
  if (Platform::Button* buy = purchaseButton.Get()) {
    purchaseConnection = buy->onClick.Connect([self, item] {
      if (MarketPresenter* me = self.Get()) me->Buy(item);
    });
  }
  if (Platform::Button* cancel = onCancelButton.Get()) {
    cancelConnection = cancel->onClick.Connect([self, item] {
      if (MarketPresenter* me = self.Get()) me->Withdraw(item);
    });
  }
  // Has to follow SetInteractable above, which looks only at the coins and could otherwise enable
  // the button while a request is still pending.
  requestLock.Apply();
  // Shown last, once texts, buttons and actions all belong to the new listing.
  if (Platform::GameObject* m = modal.Get()) m->SetActive(true);
}

// All the work happens before the suspension; the co_await is what makes this function a coroutine
// that StartRoutine can run.
Platform::Routine MarketPresenter::LoadTexture(CardPtr card) {
  if (Platform::RawImage* image = cardImage.Get()) {
    image->SetTexture(MarketCardView::Picture(card));
    Corvel::Presentation::CardRarityLook::ApplyFrame(*image, card.get());
  }
  co_await Platform::NextFrame();
}

void MarketPresenter::Buy(ItemPtr item) {
  Platform::Weak<MarketPresenter> self(this);
  Platform::Weak<Platform::Button> buy(purchaseButton.Get());
  // Checked again at the tap, because the balance may have changed since the window was filled.
  // The lock is not yet taken here, so this path has nothing to release.
  if (static_cast<std::int64_t>(CurrentCoins()) - item->Price() < 0) {
    MarketScreenSupport::Popup(NotEnoughCoinsMessage, [self, buy] {
      if (MarketPresenter* me = self.Get()) me->CloseWindow();
      if (Platform::Button* b = buy.Get()) b->SetInteractable(true);
    });
    return;
  }
  if (!requestLock.Acquire(*this)) return;
  // Each outcome below has to call done; a path without it would leave the lock held, and later
  // taps would end at Acquire.
  std::function<void()> done = requestLock.Releaser();
  auto failed = [done](const std::string& error) {
    Platform::Log::Warning("market: a purchase failed: " + error);
    MarketScreenSupport::Popup(PurchaseFailedMessage);
    done();
  };
  MarketController::BuyMarketConfirmedRequest(
      item->MarketId(),
      [self, done](std::shared_ptr<const Data::Entity::IHoldingCard>) {
        MarketScreenSupport::Popup(PurchasedMessage, [self] { RefreshAndReload(self); });
        done();
      },
      failed, failed);
}

void MarketPresenter::Withdraw(ItemPtr item) {
  Platform::Weak<MarketPresenter> self(this);
  if (!requestLock.Acquire(*this)) return;
  std::function<void()> done = requestLock.Releaser();
  MarketController::DeleteMarketConfirmedRequest(
      item->MarketId(),
      [self, done] {
        MarketScreenSupport::Popup(WithdrawnMessage, [self] { RefreshAndReload(self); });
        done();
      },
      [done](const std::string& refusal) {
        // The listing is still up, so the window stays open behind the popup and nothing is
        // reloaded.
        Platform::Log::Warning("market: a withdrawal was refused: " + refusal);
        MarketScreenSupport::Popup(MarketScreenSupport::WithdrawalFailedMessage);
        done();
      },
      // A network or HTTP failure has had the request layer's popup; the window stays open.
      [done](const std::string& error) {
        Platform::Log::Warning("market: a withdrawal failed: " + error);
        done();
      });
}

// Only hides the window: a request already sent goes on, and the click actions stay bound until
// the next opening.
void MarketPresenter::CloseWindow() {
  if (Platform::GameObject* m = modal.Get()) m->SetActive(false);
}

// Static with a weak handle, so the refresh and reload go ahead even if the presenter has gone;
// only the window steps are then skipped.
void MarketPresenter::RefreshAndReload(Platform::Weak<MarketPresenter> self) {
  GameManager* game = GameManager::Instance();
  if (!game) return;
  game->UpdateUserInfoRequest([self] {
    if (MarketPresenter* me = self.Get()) {
      me->CloseWindow();
      if (Platform::Button* b = me->purchaseButton.Get()) b->SetInteractable(true);
    }
    Domain::SceneLoadRequest(LoadableSceneOption::Market, true).LoadScene();
  });
}

}  // namespace Corvel::Scripts::Presentation::Presenter::Market
