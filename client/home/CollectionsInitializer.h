#pragma once
// The collection screen "collections": every card the user holds as a grid of pictures, in rarity
// or acquisition order (the two sort buttons; the button of the active order is never pressable),
// and a detail window that shows a card's front and, on a tap, its back.
//
// The holdings are fetched directly ("<api base>user/<id>/holding_cards", no request layer, no
// token) once per visit and reused by every re-sort. A failed fetch shows the HTTP client's error
// in a popup whose close button leads to the title screen.
//
// One list at a time: every view (start, a sort, the catalogue's arrival) supersedes the ones
// before it, and only the latest builds (a long list over several frames, ItemsPerFrameAtLeast
// items and more while BuildBudgetPerFrame lasts, so that no frame runs long); a view that starts while the holdings are on their way
// waits for the same answer rather than sending a second request. Building replaces the earlier
// list at once (its items are hidden in the same frame, then destroyed), so a doubled or mixed
// list is never drawn. When the card catalogue is empty at start the list waits for it (the
// catalogue's answer builds it; a failed catalogue shows "カード情報を更新できませんでした。" and the
// list is built with placeholders). A holding whose card the catalogue does not know is listed
// last with a placeholder picture, no stars and no detail window. Each item is named after the
// template and the card ("CardItem_<card id>").
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/GachaResponse.h"
#include "client/api/records/ICard.h"
#include "client/home/HoldingCardSorter.h"
#include "client/market/SortType.h"
#include "platform/core/Engine.h"
#include "platform/core/TemplateRef.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace Corvel::Application {

namespace Manager {
class CardManager;
}

class CollectionsInitializer : public Platform::Component {
 public:
  static constexpr const char* frontTapInfo = "カードをタップで裏面を表示";
  static constexpr const char* backTapInfo = "カードをタップで表面を表示";
  static constexpr const char* CardUpdateFailedMessage = "カード情報を更新できませんでした。";
  // A long list is built over several frames: at least this many items a frame, and more while
  // the frame's share of building lasts.
  static constexpr int ItemsPerFrameAtLeast = 32;
  static constexpr std::chrono::milliseconds BuildBudgetPerFrame{8};

  static void DeclareFields(Platform::FieldList<CollectionsInitializer>& f) {
    f.Add("cardItemTemplate", &CollectionsInitializer::cardItemTemplate)
        .Add("container", &CollectionsInitializer::container)
        .Add("sortType", &CollectionsInitializer::sortType)
        .Add("rareSortButton", &CollectionsInitializer::rareSortButton)
        .Add("getSortButton", &CollectionsInitializer::getSortButton)
        .Add("modal", &CollectionsInitializer::modal)
        .Add("modalTapInfoText", &CollectionsInitializer::modalTapInfoText);
  }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void OnRareSort();
  void OnGetSort();
  void OnClear();
  Platform::Routine OnStart();
  Platform::Routine HoldingCardView();

  Corvel::Data::Type::SortType SortType() const { return sortType; }
  bool HasResponse() const { return response != nullptr; }
  // Lists built so far on this screen (each replacing the one before).
  int BuildCount() const { return buildCount; }
  // Whether the latest list is still being built (a long one takes several frames).
  bool IsBuilding() const { return building; }
  // The card ids of the list shown, in display order.
  const std::vector<std::string>& ListedCardIds() const { return listedCardIds; }

 private:
  Platform::Routine Build(std::uint64_t generation);
  void AddItem(Platform::Engine& engine, Platform::GameObject& parent,
               const Scripts::Domain::HoldingCardSorter::Entry& entry);
  void OpenDetail(const std::shared_ptr<const Scripts::Data::Entity::ICard>& card);
  void ShowSide(bool front);
  void CatalogueArrived();

  Platform::TemplateRef cardItemTemplate;
  Platform::Weak<Platform::GameObject> container;
  Corvel::Data::Type::SortType sortType = Corvel::Data::Type::SortType::Rare;
  Platform::Weak<Platform::Button> rareSortButton;
  Platform::Weak<Platform::Button> getSortButton;
  Platform::Weak<Platform::GameObject> modal;
  Platform::Weak<Platform::Label> modalTapInfoText;
  Manager::CardManager* cardManager = nullptr;
  std::shared_ptr<const Scripts::Data::Response::GachaResponse> response;

  std::shared_ptr<Platform::HttpRequest> fetch;
  std::uint64_t viewGeneration = 0;
  bool waitingForCatalogue = false;
  bool listHasMissingCards = false;
  std::uint64_t catalogueSuccessId = 0;
  std::uint64_t catalogueErrorId = 0;
  bool catalogueHandlers = false;
  int buildCount = 0;
  bool building = false;
  std::vector<std::string> listedCardIds;
};

}  // namespace Corvel::Application
