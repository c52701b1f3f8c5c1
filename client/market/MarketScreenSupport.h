#pragma once
// What the three market screens share: queuing a popup, loading a screen directly by name,
// emptying a list and the messages of a refused withdrawal.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/core/Engine.h"

namespace Corvel::Scripts::Presentation::Presenter::Market {

struct MarketScreenSupport {
  static constexpr const char* CatalogueFailedMessage = "カード情報を更新できませんでした。";
  // A withdrawal that reached the server but was not carried out.
  static constexpr const char* WithdrawalFailedMessage = "出品の取り消しに失敗しました。";

  // Queues a popup; `action` (may be empty) runs when its close button is pressed.
  static void Popup(std::string message, std::function<void()> action = {});
  // Replaces every loaded screen by `name`, without the loading screen or the overlay.
  static void LoadDirectly(const std::string& name);
  // Empties `container`. The items leave the screen at once (they are hidden before their
  // deferred destruction at the frame's end), so a list built again in the same frame is never
  // drawn beside the old one.
  static void Clear(Platform::GameObject* container);
  // A copy of `templ` as the last child of `container`, at scale 1 and position zero; null when
  // the template cannot be made (logged by the engine).
  static Platform::GameObject* AddItem(const Platform::TemplateRef& templ,
                                       Platform::GameObject* container);
  // The back action of the own-listings and listing screens: refreshes the user and the holdings
  // (a routine of the session state, which survives the screen), then loads the market screen
  // with the overlay.
  static void RefreshUserAndOpenMarket();

  // For a screen that needs the card catalogue and found it empty: adds handlers that run
  // `rebuild` when the catalogue arrives and queue the catalogue-failure popup when it cannot be
  // fetched, then asks for it. Returns the handlers' ids for RemoveCatalogueHandlers, which the
  // screen calls when it is destroyed (the catalogue outlives every screen).
  using HandlerIds = std::pair<std::uint64_t, std::uint64_t>;
  static HandlerIds RefreshCatalogue(std::function<void()> rebuild);
  static void RemoveCatalogueHandlers(const HandlerIds& ids);
};

}  // namespace Corvel::Scripts::Presentation::Presenter::Market
