/*
 * Carries a coin-paid draw from button press to result. Purchase checks the balance and opens a
 * confirmation window; agreeing leads to Accept, which sends the request and passes the drawn
 * cards to the result manager. Both buttons share gachaLock, which stays set while the window
 * waits for an answer, so a second offer cannot be opened meanwhile.
 */
#include "client/gacha/CoinGacha.h"

#include "client/api/GachaController.h"
#include "client/dialogs/AlertUtil.h"
#include "client/dialogs/ConfirmWindowManager.h"
#include "client/gacha/GachaResultManager.h"
#include "client/login/GameManager.h"

namespace Corvel::Domain::Gacha {

using Application::Manager::GachaResultManager;
using Application::Manager::GameManager;
using Quivo::Core::Confirm::ConfirmOption;
using Quivo::Core::Confirm::ConfirmWindowManager;
using Scripts::Controller::GachaController;

namespace {

void SetInteractable(const Platform::Weak<Platform::Button>& button, bool on) {
  if (Platform::Button* b = button.Get()) b->SetInteractable(on);
}

}  // namespace

void CoinGacha::OnEnable() {
  // The callbacks hold a weak handle and look the component up at each click, so a click arriving
  // after its destruction does nothing.
  Platform::Weak<CoinGacha> self(this);
  if (Platform::Button* b = g1b.Get()) {
    Own(b->onClick.Connect([self] {
      if (CoinGacha* me = self.Get()) me->PurchaseCoin_1();
    }));
  }
  if (Platform::Button* b = g10b.Get()) {
    Own(b->onClick.Connect([self] {
      if (CoinGacha* me = self.Get()) me->PurchaseCoin_10();
    }));
  }
  if (Platform::Button* b = gachaInfoBtn.Get()) {
    Own(b->onClick.Connect([self] {
      CoinGacha* me = self.Get();
      if (!me) return;
      if (Application::GachaInitializer* init = me->gachaInitializer.Get())
        init->OpenCoinGachaInfo();
    }));
  }
}

void CoinGacha::PurchaseCoin_1() {
  Purchase(OneCard, g1b);
}

void CoinGacha::PurchaseCoin_10() {
  Purchase(TenCards, g10b);
}

void CoinGacha::Purchase(const Offer& offer, Platform::Weak<Platform::Button> button) {
  SetInteractable(button, false);
  if (gachaLock) return;
  gachaLock = true;

  GameManager* game = GameManager::Instance();
  const auto& user = game ? game->LoginUser() : nullptr;
  // A missing user gets the same message as too small a balance. A balance equal to the price is
  // enough: at a price of 100, 99 coins are refused and 100 pass.
  if (!user || user->Coin() < offer.price) {
    Utility::AlertUtil::Popup(NotEnoughCoinsMessage);
    gachaLock = false;
    SetInteractable(button, true);
    return;
  }

  Platform::Weak<CoinGacha> self(this);
  // The window is answered later, so the callback keeps its own copy of the offer and does not
  // depend on the caller's reference.
  Offer chosen = offer;
  ConfirmWindowManager::OpenRequest(ConfirmTitle, offer.confirmMessage,
                                    {ConfirmOption(offer.confirmButton,
                                                   [self, chosen, button] {
                                                     if (CoinGacha* me = self.Get())
                                                       me->Accept(chosen, button);
                                                   }),
                                     ConfirmOption(DeclineOption, [self, button] {
                                       // The lock needs the component, but the button has a weak
                                       // handle of its own, so it is enabled again even if the
                                       // component has gone.
                                       if (CoinGacha* me = self.Get()) me->gachaLock = false;
                                       SetInteractable(button, true);
                                     })});
}

void CoinGacha::Accept(const Offer& offer, Platform::Weak<Platform::Button> button) {
  gachaLock = false;
  GameManager* game = GameManager::Instance();
  // The user is looked up afresh because time has passed since Purchase checked; without one, no
  // request is sent and the button is just enabled again.
  if (game && game->LoginUser()) {
    // Neither callback captures anything from this component, so handling the reply does not
    // require it to still exist.
    GachaController::Request(
        *game->LoginUser(), seriesId, offer.count,
        [](std::vector<std::shared_ptr<const Scripts::Data::Entity::IHoldingCard>> drawn) {
          GachaResultManager::StartGachaResult(std::move(drawn));
        },
        [](const std::string&) { Utility::AlertUtil::Popup(ErrorMessage); });
  }
  SetInteractable(button, true);
}

}  // namespace Corvel::Domain::Gacha
