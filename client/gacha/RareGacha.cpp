/*
 * Sells the card packs through the store and turns each paid purchase into a server draw. Enabling
 * the component starts a store initialization, whose answer supplies the controller and fills the
 * price labels. A tap passes the in-progress check and hands the product to the store, which calls
 * back with a purchase or a failure. A purchase is recorded on the device, then drawn, and the
 * draw's answer decides whether it is confirmed and whether the result screen opens. The tap flag
 * and the count of running draws together hold the buttons during that path.
 */
#include "client/gacha/RareGacha.h"

#include <fmt/format.h>

#include <exception>
#include <iterator>

#include "client/api/ControllerError.h"
#include "client/api/GachaController.h"
#include "client/dialogs/AlertUtil.h"
#include "client/gacha/GachaResultManager.h"
#include "client/login/GameManager.h"
#include "client/storage/PurchaseProductPlayerPref.h"
#include "platform/core/Log.h"

namespace Corvel::Domain::Gacha {

using Application::Manager::GachaResultManager;
using Application::Manager::GameManager;
using Platform::InitializationFailureReason;
using Platform::PurchaseFailureReason;
using Platform::PurchaseProcessingResult;
using Scripts::Controller::GachaController;

// Compares against the app-wide ids alone: "com.tolvarin.rare.4mai" gives 4, while the Google Play
// id "com.tolvarin.and.rare.4mai" gives 0.
std::int32_t RareGacha::CardsOf(const std::string& productId) {
  for (const Pack& pack : Packs) {
    if (productId == pack.productId) return pack.cards;
  }
  return 0;
}

const char* RareGacha::InitializeFailedMessage(InitializationFailureReason reason) {
  switch (reason) {
    case InitializationFailureReason::PurchasingUnavailable:
      return "端末の購入が許可されていません。";
    case InitializationFailureReason::NoProductsAvailable:
      return "有効なプロダクトがありません。";
    case InitializationFailureReason::AppNotKnown:
      return "ストアに認知されていません。";
  }
  // A reason without a case ends here, and OnInitializeFailed then logs it without a popup.
  return nullptr;
}

const char* RareGacha::PurchaseFailedMessage(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable:
      return "購入が無効になっています。";
    case PurchaseFailureReason::ExistingPurchasePending:
      return "購入処理中だったため、購入処理を中断しました。";
    case PurchaseFailureReason::ProductUnavailable:
      return "購入しているアイテムは無効なものです。";
    case PurchaseFailureReason::SignatureInvalid:
      return "購入情報が不正です。";
    case PurchaseFailureReason::UserCancelled:
      return "購入をキャンセルしました。";
    case PurchaseFailureReason::PaymentDeclined:
      return "決済に失敗しました。";
    case PurchaseFailureReason::Unknown:
      return "購入に失敗しました。";
    case PurchaseFailureReason::DuplicateTransaction:
      return nullptr;
  }
  return nullptr;
}

// 403 and 409 give true; 401, 408, 503 and a status of 0 give false. Draw confirms the purchase on
// true, after which the store no longer holds it for another attempt, so widening this range gives
// up purchases that a retry might still serve.
bool RareGacha::RefusedForGood(int status) {
  return status >= 400 && status < 500 && status != 401 && status != 408;
}

void RareGacha::OnEnable() {
  Platform::Weak<RareGacha> self(this);
  // A button that is not set is skipped, so a screen may leave out a pack. The handler looks the
  // component up again at each tap and does nothing once it is gone.
  auto connect = [&](const Platform::Weak<Platform::Button>& button, void (RareGacha::*action)()) {
    if (Platform::Button* b = button.Get()) {
      Own(b->onClick.Connect([self, action] {
        if (RareGacha* me = self.Get()) (me->*action)();
      }));
    }
  };
  connect(g1b, &RareGacha::PurchaseRare_1);
  connect(g4b, &RareGacha::PurchaseRare_4);
  connect(g7b, &RareGacha::PurchaseRare_7);
  if (Platform::Button* b = gachaInfoBtn.Get()) {
    Own(b->onClick.Connect([self] {
      RareGacha* me = self.Get();
      if (!me) return;
      if (Application::GachaInitializer* init = me->gachaInitializer.Get())
        init->OpenRareGachaInfo();
    }));
  }
  Initialize();
}

void RareGacha::Initialize() {
  // Products are registered under the app-wide id with one id per store beside it, which is why
  // the later WithId lookups use productId on either platform.
  Platform::ConfigurationBuilder configuration;
  for (const Pack& pack : Packs) {
    configuration.AddProduct(pack.productId, Platform::ProductType::Consumable,
                             {{Platform::StoreNames::GooglePlay, pack.googlePlayId},
                              {Platform::StoreNames::AppleAppStore, pack.appleAppStoreId}});
  }
  // Until this initialization answers, taps find no controller (not ready). A purchase the
  // store left undecided (pending at the store) no longer holds the buttons: if it completes,
  // it is delivered to this initialization.
  controller.reset();
  extensions.reset();
  // The count of running draws is deliberately not reset with this flag. Their answers still
  // arrive and each takes one off, so a reset to 0 would bring the count to -1 and hide the next
  // draw from PurchaseInProgress.
  buying = false;
  Platform::Purchasing::Initialize(*this, configuration);
}

void RareGacha::PurchaseRare_1() {
  // The three handlers pick their pack by position, so the order of Packs must stay 1, 4, 7 cards.
  Purchase(Packs[0]);
}
void RareGacha::PurchaseRare_4() {
  Purchase(Packs[1]);
}
void RareGacha::PurchaseRare_7() {
  Purchase(Packs[2]);
}

void RareGacha::Purchase(const Pack& pack) {
  // Checked before the amount below is written, so a second tap cannot change the count that
  // belongs to the purchase still being decided.
  if (PurchaseInProgress()) {
    Platform::Log::Info(
        fmt::format("rare gacha: '{}' tapped while a purchase is in progress", pack.productId));
    Utility::AlertUtil::Popup(inProgressMessage);
    return;
  }
  currentGachaAmount = pack.cards;
  // The product is null both without a controller and when the store does not list the id. The
  // user gets the same message for both; the log line tells them apart.
  const Platform::Product* product =
      controller ? controller->Products().WithId(pack.productId) : nullptr;
  if (!product) {
    Platform::Log::Warning(fmt::format("rare gacha: '{}' tapped while the store {}", pack.productId,
                                       controller ? "does not list it" : "is not ready"));
    Utility::AlertUtil::Popup(notReadyMessage);
    return;
  }
  // Set before the call: if the store reported its outcome from inside InitiatePurchase, setting
  // it afterwards would leave the buttons held with nothing left to release them.
  buying = true;
  controller->InitiatePurchase(*product);
}

void RareGacha::OnInitialized(std::shared_ptr<Platform::StoreController> storeController,
                              std::shared_ptr<Platform::StoreExtensions> storeExtensions) {
  controller = std::move(storeController);
  extensions = std::move(storeExtensions);
  if (!controller) return;
  // Parallel to Packs: entry i labels pack i. The loop runs over the size of Packs, so a new pack
  // needs its label added here as well, or the loop reads past this array.
  const Platform::Weak<Platform::Label>* prices[] = {&g1Price, &g4Price, &g7Price};
  for (std::size_t i = 0; i < std::size(Packs); ++i) {
    const Platform::Product* product = controller->Products().WithId(Packs[i].productId);
    Platform::Label* label = prices[i]->Get();
    // A product the store does not list leaves its label with the text it already had.
    if (product && label) label->SetText(product->metadata.localizedPriceString);
  }
}

void RareGacha::OnInitializeFailed(InitializationFailureReason reason) {
  Platform::Log::Warning(
      fmt::format("rare gacha: the store did not initialize ({})", Platform::ReasonName(reason)));
  if (const char* message = InitializeFailedMessage(reason)) Utility::AlertUtil::Popup(message);
}

PurchaseProcessingResult RareGacha::ProcessPurchase(const Platform::Product& purchase) {
  // Draw raises its own count within this same call, so the buttons pass from the store's hold to
  // the draw's without a gap in which a tap could get through.
  buying = false;
  std::int32_t count = CardsOf(purchase.id);
  // An id that matches no pack takes the amount of the last tap. Without a tap in this run that is
  // 0 too, and the purchase is neither recorded nor drawn.
  if (count == 0) count = currentGachaAmount;
  if (count == 0) {
    Platform::Log::Error("rare gacha: a purchase of '" + purchase.id +
                         "', which is no pack; it stays unfinished at the store");
    return PurchaseProcessingResult::Pending;
  }
  // The record comes first: if it cannot be kept, the server is not asked, so no draw happens
  // without a trace on the device.
  if (!Record(purchase)) return PurchaseProcessingResult::Pending;
  Draw(purchase, count);
  return PurchaseProcessingResult::Pending;
}

bool RareGacha::Record(const Platform::Product& purchase) {
  try {
    Data::PurchaseProductPlayerPref record;
    record.Load();
    for (const Data::PurchaseProductCell& cell : record.products) {
      // A receipt already on record counts as success, so a purchase delivered again still goes on
      // to its draw. Empty receipts are not compared, since two unrelated purchases without one
      // would look the same.
      if (!purchase.receipt.empty() && cell.receipt == purchase.receipt) return true;
    }
    record.Append(purchase, purchase.receipt, purchase.metadata);
    record.Save();
    return true;
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("rare gacha: the purchase record cannot be kept (") +
                         e.what() + "); the purchase stays unfinished at the store");
    Utility::AlertUtil::Popup(ErrorMessage);
    return false;
  }
}

void RareGacha::Draw(const Platform::Product& purchase, std::int32_t count) {
  // This exit comes before the count is raised, so a purchase waiting for a sign-in does not block
  // the buttons.
  GameManager* game = GameManager::Instance();
  if (!game || !game->LoginUser()) {
    Platform::Log::Warning("rare gacha: no signed-in user to draw for; the purchase of '" +
                           purchase.id + "' stays unfinished at the store");
    return;
  }
  // The controller that delivered the purchase confirms it, also if the store is initialized
  // again while the draw is in flight.
  std::shared_ptr<Platform::StoreController> deliveredBy = controller;
  // Copied because the answer arrives after this call has returned, when the store's reference may
  // no longer be valid.
  Platform::Product paid = purchase;
  Platform::Weak<RareGacha> self(this);
  auto drawn = [self] {
    if (RareGacha* me = self.Get()) --me->drawing;
  };
  // A count and not a flag, since several unfinished purchases can be delivered together: with two
  // draws running, the first answer leaves 1 and the buttons stay held. Both callbacks lower it
  // before anything else, so no outcome leaves them blocked.
  ++drawing;
  GachaController::RequestPaid(
      *game->LoginUser(), seriesId, count, purchase.transactionId, purchase.receipt,
      [deliveredBy, paid,
       drawn](std::vector<std::shared_ptr<const Scripts::Data::Entity::IHoldingCard>> cards) {
        drawn();
        if (cards.empty()) {
          Platform::Log::Error("rare gacha: the draw for '" + paid.id +
                               "' brought no cards; the purchase stays unfinished");
          Utility::AlertUtil::Popup(ErrorMessage);
          return;
        }
        // Confirmed before the result screen replaces this one. The callback needs only its
        // captured controller and product, so it also completes after the component is gone.
        if (deliveredBy) deliveredBy->ConfirmPendingPurchase(paid);
        GachaResultManager::StartGachaResult(std::move(cards));
      },
      [deliveredBy, paid, drawn, self](const GachaController::DrawFailure& failure) {
        drawn();
        if (!RefusedForGood(failure.status)) {
          Platform::Log::Warning("rare gacha: the draw for '" + paid.id + "' failed (" +
                                 failure.text + "); the purchase stays unfinished");
          Scripts::Controller::Core::ControllerError::DisconnectedServer();
          Utility::AlertUtil::Popup(ErrorMessage);
          return;
        }
        Platform::Log::Error("rare gacha: the server refused the draw for '" + paid.id +
                             "' (transaction " + paid.transactionId + ", " + failure.text +
                             "); the purchase is finished without cards");
        if (deliveredBy) deliveredBy->ConfirmPendingPurchase(paid);
        // The refusal text is a field of the component; if the screen has been left, the general
        // error text stands in for it.
        RareGacha* me = self.Get();
        Utility::AlertUtil::Popup(me ? me->refusedMessage : std::string(ErrorMessage));
      });
}

void RareGacha::OnPurchaseFailed(const Platform::Product& product, PurchaseFailureReason reason) {
  // Only the store's hold ends here; a draw still running for another purchase keeps the buttons
  // held.
  buying = false;
  if (reason == PurchaseFailureReason::Unknown) {
    Platform::Log::Error(fmt::format("Purchase of '{0}' failed (Reason-{1}; StoreError-{2}): '{3}'",
                                     product.id, Platform::ReasonName(reason),
                                     extensions ? extensions->LastStoreErrorCode() : "",
                                     extensions ? extensions->LastStoreErrorMessage() : ""));
  }
  if (const char* message = PurchaseFailedMessage(reason)) Utility::AlertUtil::Popup(message);
}

}  // namespace Corvel::Domain::Gacha
