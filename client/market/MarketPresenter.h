#pragma once
// The market list and its purchase window. Initialize asks the server for the first page of
// listings and builds one item per listing (picture, name with stars, price); tapping a picture
// opens the window, which compares the price with the signed-in user's coins and offers to buy
// the listing or, for the user's own listing, to withdraw it. Either outcome, once its popup is
// acknowledged, refreshes the user and the holdings and loads the market screen again.
//
// Hazards:
// - The window's buttons act only on the listing it shows: their click actions are replaced each
//   time it opens.
// - The purchase button stays not interactable from the moment a purchase is sent until its
//   outcome's popup is acknowledged, and after a success until the screen is loaded again.
// - A buy or a withdrawal counts as done only when the server confirms it (an answer whose
//   envelope says otherwise, a buy without a holding, a withdrawal whose result is false go to
//   the failure popup).
// - Answers and acknowledgements can arrive after the screen is gone: everything they touch is
//   reached through weak handles.
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/ICard.h"
#include "client/api/records/IMarketItem.h"
#include "client/dialogs/RequestButtonLock.h"
#include "platform/core/Engine.h"
#include "platform/core/Signal.h"
#include "platform/core/TemplateRef.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RawImage.h"

namespace Corvel::Scripts::Presentation::Presenter::Market {

class MarketPresenter : public Platform::Component {
 public:
  using ItemPtr = std::shared_ptr<const Data::Entity::IMarketItem>;
  using CardPtr = std::shared_ptr<const Data::Entity::ICard>;

  static constexpr const char* NotEnoughCoinsMessage =
      "コルベルコインが不足しているため購入できません。";
  static constexpr const char* PurchasedMessage = "購入完了しました。";
  static constexpr const char* PurchaseFailedMessage = "購入に失敗しました。";
  static constexpr const char* WithdrawnMessage = "出品をキャンセルしました。";

  static void DeclareFields(Platform::FieldList<MarketPresenter>& f) {
    f.Add("marketItemTemplate", &MarketPresenter::marketItemTemplate)
        .Add("container", &MarketPresenter::container)
        .Add("modal", &MarketPresenter::modal)
        .Add("cardImage", &MarketPresenter::cardImage)
        .Add("cardName", &MarketPresenter::cardName)
        .Add("cardPrice", &MarketPresenter::cardPrice)
        .Add("oldCoin", &MarketPresenter::oldCoin)
        .Add("newCoin", &MarketPresenter::newCoin)
        .Add("purchaseButton", &MarketPresenter::purchaseButton)
        .Add("onCancelButton", &MarketPresenter::onCancelButton)
        .Add("closeButton", &MarketPresenter::closeButton)
        .Add("listingCancelButton", &MarketPresenter::listingCancelButton)
        .Add("shortageNote", &MarketPresenter::shortageNote)
        .Add("shortageColor", &MarketPresenter::shortageColor)
        .Add("buyerRows", &MarketPresenter::buyerRows)
        .Add("ownNote", &MarketPresenter::ownNote)
        .Add("emptyNote", &MarketPresenter::emptyNote);
  }

  void Initialize();
  void GetMarketItems(std::function<void(std::vector<ItemPtr>)> callback);
  void CreateMarketItems(std::vector<ItemPtr> items);
  Platform::Routine CreateMarketItem(ItemPtr item);
  void OpenBuyWindow(ItemPtr item, CardPtr card);
  Platform::Routine LoadTexture(CardPtr card);

  // The listing the window shows (null before it first opened).
  const ItemPtr& ShownItem() const { return shownItem; }

 private:
  void Buy(ItemPtr item);
  void Withdraw(ItemPtr item);
  void CloseWindow();
  // After an acknowledged purchase or withdrawal: the user and holdings refresh, then the market
  // screen again.
  static void RefreshAndReload(Platform::Weak<MarketPresenter> self);

  Platform::TemplateRef marketItemTemplate;
  Platform::Weak<Platform::GameObject> container;
  Platform::Weak<Platform::GameObject> modal;
  Platform::Weak<Platform::RawImage> cardImage;
  Platform::Weak<Platform::Label> cardName;
  Platform::Weak<Platform::Label> cardPrice;
  Platform::Weak<Platform::Label> oldCoin;
  Platform::Weak<Platform::Label> newCoin;
  Platform::Weak<Platform::Button> purchaseButton;
  Platform::Weak<Platform::Button> onCancelButton;
  Platform::Weak<Platform::Button> closeButton;
  Platform::Weak<Platform::Button> listingCancelButton;
  // Shown in the window exactly when the user cannot pay the price (optional).
  Platform::Weak<Platform::GameObject> shortageNote;
  // The colour of the coins after the purchase when they would be negative.
  Platform::Color shortageColor{0.85f, 0.33f, 0.31f, 1};
  // Shown only for another user's listing (the coin figures), only for the user's own (optional).
  Platform::Weak<Platform::GameObject> buyerRows;
  Platform::Weak<Platform::GameObject> ownNote;
  // Shown once the list has arrived empty (optional).
  Platform::Weak<Platform::GameObject> emptyNote;

  Platform::Color newCoinColor;
  bool newCoinColorTaken = false;
  ItemPtr shownItem;
  Platform::Connection purchaseConnection;
  Platform::Connection cancelConnection;
  // The purchase and the withdrawal send one request per tap, across reopenings of the window.
  Corvel::Application::Manager::RequestButtonLock requestLock;
};

}  // namespace Corvel::Scripts::Presentation::Presenter::Market
