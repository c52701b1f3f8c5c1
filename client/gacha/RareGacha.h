#pragma once
// The paid rare pack on the gacha screen: packs of 1, 4 or 7 cards sold as consumable store
// products. Every enabling connects the pack buttons (added, never removed) and initializes the
// store with this component as its listener.
//
// A paid purchase is drawn exactly once: ProcessPurchase records the purchase on the device,
// asks the server for the pack's draws with the purchase's store transaction id and receipt, and
// answers the store "Pending"; the purchase is confirmed to the store only once the draw has
// brought cards. The server draws a transaction once and answers a repeat with the first draw's
// cards, so a purchase whose answer was lost (the app killed, the connection cut, the screen
// left) is simply drawn again when the store delivers it at the next initialization, and the
// user sees the cards it paid for, once. The number of draws follows the purchased product (1, 4
// or 7), so a purchase delivered without a tap in this run draws its own pack's count. A
// purchase delivered again is recorded once (by its receipt).
//
// What keeps a purchase unfinished (drawn again later): no answer, an answer that cannot be read
// or brings no cards, a server fault (5xx), and two refusals that are not about the purchase
// (401: the user must sign in again; 408: the request was too slow). Any other refusal (the
// receipt or the product refused, the purchase drawn for another account, the day's limit) is
// for good: the purchase is finished at the store with refusedMessage and never sent again.
//
// A pack tapped while a purchase is being decided or drawn starts nothing and says so
// (inProgressMessage).
#include <cstdint>
#include <memory>
#include <string>

#include "client/gacha/GachaInitializer.h"
#include "platform/core/Engine.h"
#include "platform/os/store/Purchasing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace Corvel::Domain::Gacha {

class RareGacha : public Platform::Component, public Platform::StoreListener {
 public:
  static constexpr const char* ErrorMessage = "エラーが発生しました。";

  // The three packs: cards drawn, the app-wide product id and its id at each store.
  struct Pack {
    std::int32_t cards;
    const char* productId;
    const char* googlePlayId;
    const char* appleAppStoreId;
  };
  static constexpr Pack Packs[] = {
      {1, "com.tolvarin.rare.1mai", "com.tolvarin.and.rare.1mai", "com.tolvarin.ios.rare.1mai"},
      {4, "com.tolvarin.rare.4mai", "com.tolvarin.and.rare.4mai", "com.tolvarin.ios.rare.4mai"},
      {7, "com.tolvarin.rare.7mai", "com.tolvarin.and.rare.7mai", "com.tolvarin.ios.rare.7mai"},
  };
  // The cards a product id stands for; 0 for an id that is not one of the packs.
  static std::int32_t CardsOf(const std::string& productId);

  static void DeclareFields(Platform::FieldList<RareGacha>& f) {
    f.Add("seriesId", &RareGacha::seriesId)
        .Add("g1b", &RareGacha::g1b)
        .Add("g4b", &RareGacha::g4b)
        .Add("g7b", &RareGacha::g7b)
        .Add("gachaInfoBtn", &RareGacha::gachaInfoBtn)
        .Add("g1Price", &RareGacha::g1Price)
        .Add("g4Price", &RareGacha::g4Price)
        .Add("g7Price", &RareGacha::g7Price)
        .Add("gachaInitializer", &RareGacha::gachaInitializer)
        .Add("notReadyMessage", &RareGacha::notReadyMessage)
        .Add("inProgressMessage", &RareGacha::inProgressMessage)
        .Add("refusedMessage", &RareGacha::refusedMessage);
  }

  void OnEnable() override;

  void Initialize();
  void PurchaseRare_1();
  void PurchaseRare_4();
  void PurchaseRare_7();

  void OnInitialized(std::shared_ptr<Platform::StoreController> controller,
                     std::shared_ptr<Platform::StoreExtensions> extensions) override;
  void OnInitializeFailed(Platform::InitializationFailureReason reason) override;
  Platform::PurchaseProcessingResult ProcessPurchase(const Platform::Product& purchase) override;
  void OnPurchaseFailed(const Platform::Product& product,
                        Platform::PurchaseFailureReason reason) override;

  const std::shared_ptr<Platform::StoreController>& Controller() const { return controller; }
  const std::shared_ptr<Platform::StoreExtensions>& Extensions() const { return extensions; }
  std::int32_t CurrentGachaAmount() const { return currentGachaAmount; }

  // The popups of a failed initialization and of a failed purchase; none where the store's
  // outcome needs no word (a duplicate transaction).
  static const char* InitializeFailedMessage(Platform::InitializationFailureReason reason);
  static const char* PurchaseFailedMessage(Platform::PurchaseFailureReason reason);
  // Whether a refusal of a paid draw with this HTTP status finishes the purchase for good.
  static bool RefusedForGood(int status);
  // A purchase is being decided at the store or drawn at the server.
  bool PurchaseInProgress() const { return buying || drawing > 0; }

 private:
  void Purchase(const Pack& pack);
  // Records the purchase; false (logged) when the record cannot be read or written.
  static bool Record(const Platform::Product& purchase);
  void Draw(const Platform::Product& purchase, std::int32_t count);

  std::string seriesId;
  Platform::Weak<Platform::Button> g1b;
  Platform::Weak<Platform::Button> g4b;
  Platform::Weak<Platform::Button> g7b;
  Platform::Weak<Platform::Button> gachaInfoBtn;
  // The labels on the pack buttons that show each pack's price as the store gives it (localized,
  // with its currency) once the store has initialized.
  Platform::Weak<Platform::Label> g1Price;
  Platform::Weak<Platform::Label> g4Price;
  Platform::Weak<Platform::Label> g7Price;
  Platform::Weak<Application::GachaInitializer> gachaInitializer;
  // Shown when a pack is tapped before the store is ready or after its initialization failed.
  std::string notReadyMessage;
  // Shown when a pack is tapped while another purchase is being decided or drawn.
  std::string inProgressMessage;
  // Shown when the server refuses a purchase's draw for good (the purchase is then finished).
  std::string refusedMessage;

  std::int32_t currentGachaAmount = 0;
  bool buying = false;       // from a tap until the store's outcome
  std::int32_t drawing = 0;  // paid draws in flight
  std::shared_ptr<Platform::StoreController> controller;
  std::shared_ptr<Platform::StoreExtensions> extensions;
};

}  // namespace Corvel::Domain::Gacha
