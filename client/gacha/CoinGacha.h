#pragma once
// The coin pack on the gacha screen: one card for 10 coins or ten for 100. The balance is checked
// against the user record the session last received (the server charges and checks again); a
// confirm dialog asks before the draw, and the drawn holdings go to the result presentation.
//
// Every enabling connects the buttons once more (connections are added, never removed): a
// component enabled twice runs a purchase twice per tap, and the second run finds gachaLock set.
// While a confirmation is open the lock keeps further taps from opening another; after the accept
// the lock is clear while the draw is in flight.
#include <cstdint>
#include <string>

#include "client/gacha/GachaInitializer.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace Corvel::Domain::Gacha {

class CoinGacha : public Platform::Component {
 public:
  static constexpr const char* NotEnoughCoinsMessage = "コルベルコインがたりません";
  static constexpr const char* ErrorMessage = "エラーが発生しました。";
  static constexpr const char* ConfirmTitle = "購入確認";
  static constexpr const char* DeclineOption = "いいえ";

  // One row of the offers: the button, the cards drawn, the price and the dialog's texts.
  struct Offer {
    std::int32_t count;
    std::int32_t price;
    const char* confirmMessage;
    const char* confirmButton;
  };
  static constexpr Offer OneCard{1, 10, "カードを1枚購入を実行します。よろしいですか？",
                                 "購入する(10コイン)"};
  static constexpr Offer TenCards{10, 100, "カードを10枚購入を実行します。よろしいですか？",
                                  "購入する(100コイン)"};

  static void DeclareFields(Platform::FieldList<CoinGacha>& f) {
    f.Add("seriesId", &CoinGacha::seriesId)
        .Add("g1b", &CoinGacha::g1b)
        .Add("g10b", &CoinGacha::g10b)
        .Add("gachaInfoBtn", &CoinGacha::gachaInfoBtn)
        .Add("gachaInitializer", &CoinGacha::gachaInitializer);
  }

  void OnEnable() override;

  void PurchaseCoin_1();
  void PurchaseCoin_10();

  bool GachaLock() const { return gachaLock; }

 private:
  void Purchase(const Offer& offer, Platform::Weak<Platform::Button> button);
  void Accept(const Offer& offer, Platform::Weak<Platform::Button> button);

  std::string seriesId;
  Platform::Weak<Platform::Button> g1b;
  Platform::Weak<Platform::Button> g10b;
  Platform::Weak<Platform::Button> gachaInfoBtn;
  Platform::Weak<Application::GachaInitializer> gachaInitializer;
  bool gachaLock = false;
};

}  // namespace Corvel::Domain::Gacha
