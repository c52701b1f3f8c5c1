/*
 * Shows the user's held cards as a sortable list with a detail window that turns the card over.
 * Starting, a sort tap and the catalogue's arrival each launch a view, which fetches the holdings
 * if they are not yet here and then builds the list over as many frames as it needs. Each view
 * takes a new generation number, and an older one stops when it wakes and finds itself replaced.
 * The holdings answer is kept, so a later sort rebuilds from memory without asking the server
 * again.
 */
#include "client/home/CollectionsInitializer.h"

#include <chrono>

#include "client/api/APIURIConst.h"
#include "client/api/ApiHttpClient.h"
#include "client/api/records/JsonDecoder.h"
#include "client/cards/CardManager.h"
#include "client/cards/CardResourceManager.h"
#include "client/cards/CardTextureLoader.h"
#include "client/dialogs/PopupManager.h"
#include "client/frame/SceneLoadRequest.h"
#include "client/home/CardRarityLook.h"
#include "client/home/HoldingCardSorter.h"
#include "client/login/GameManager.h"
#include "platform/core/Log.h"
#include "platform/text/PercentEncoding.h"
#include "platform/ui/RawImage.h"

namespace Corvel::Application {

using Corvel::Data::Type::SortType;
using Manager::CardManager;
using Manager::GameManager;
using Scripts::Data::Definition::LoadableSceneOption;
using Scripts::Domain::HoldingCardSorter;

namespace {

// Without a popup manager the message is dropped and the action with it, so a step passed as the
// action does not run.
void Popup(std::string message, std::function<void()> action = {}) {
  if (auto* popups = Manager::PopupManager::Instance())
    popups->OpenRequest(std::move(message), std::move(action));
}

void SetInteractable(const Platform::Weak<Platform::Button>& button, bool on) {
  if (Platform::Button* b = button.Get()) b->SetInteractable(on);
}

// Gives null for a missing parent, a missing child or a child without the component, so callers
// need a single check.
Platform::RawImage* ChildImage(Platform::GameObject* parent, const char* name) {
  Platform::GameObject* child = parent ? parent->FindChild(name) : nullptr;
  return child ? child->GetComponent<Platform::RawImage>() : nullptr;
}

Platform::Button* ChildButton(Platform::GameObject* parent, const char* name) {
  Platform::GameObject* child = parent ? parent->FindChild(name) : nullptr;
  return child ? child->GetComponent<Platform::Button>() : nullptr;
}

}  // namespace

void CollectionsInitializer::Awake() {
  Platform::Weak<CollectionsInitializer> self(this);
  if (Platform::Button* rare = rareSortButton.Get()) {
    Own(rare->onClick.Connect([self] {
      if (auto* me = self.Get()) me->OnRareSort();
    }));
  }
  if (Platform::Button* get = getSortButton.Get()) {
    Own(get->onClick.Connect([self] {
      if (auto* me = self.Get()) me->OnGetSort();
    }));
  }
  if (GameManager* game = GameManager::Instance()) game->UpdateHoldingCardRequest({});
  // Kept for the component's life and used without a null check in OnStart and OnDestroy, so Awake
  // has to run before either touches it.
  cardManager = &CardManager::Instance();
  if (Platform::GameObject* window = modal.Get()) {
    window->SetActive(false);
    // The two sides turn the card over; connected once for every card the window shows.
    if (Platform::Button* front = ChildButton(window, "RawImage")) {
      // A tap on the front asks for the back and the other way round; the side just turned away is
      // inactive, so the next tap reaches its counterpart.
      Own(front->onClick.Connect([self] {
        if (auto* me = self.Get()) me->ShowSide(false);
      }));
    }
    if (Platform::Button* back = ChildButton(window, "RawImage_Back")) {
      Own(back->onClick.Connect([self] {
        if (auto* me = self.Get()) me->ShowSide(true);
      }));
    }
  }
}

void CollectionsInitializer::Start() {
  // The button of the order in use is disabled, which marks the current choice and prevents a
  // rebuild into the same order.
  if (sortType == SortType::Get) {
    SetInteractable(rareSortButton, true);
    SetInteractable(getSortButton, false);
  } else if (sortType == SortType::Rare) {
    SetInteractable(rareSortButton, false);
    SetInteractable(getSortButton, true);
  }
  StartRoutine(OnStart());
}

void CollectionsInitializer::OnDestroy() {
  // The handlers exist only if the catalogue was empty at the start; the flag keeps ids that were
  // never handed out from being removed.
  if (catalogueHandlers) {
    cardManager->RemoveCardDataUpdateSuccessHandler(catalogueSuccessId);
    cardManager->RemoveCardDataUpdateErrorHandler(catalogueErrorId);
    catalogueHandlers = false;
  }
}

Platform::Routine CollectionsInitializer::OnStart() {
  auto cards = cardManager->CardList();
  if (!cards || cards->empty()) {
    // Lets the view below fetch the holdings while the catalogue is still loading, but stops it
    // before it builds. Success and failure both lead to CatalogueArrived, so a failed catalogue
    // still ends in a list.
    waitingForCatalogue = true;
    Platform::Weak<CollectionsInitializer> self(this);
    catalogueSuccessId = cardManager->AddCardDataUpdateSuccessHandler([self] {
      if (auto* me = self.Get()) me->CatalogueArrived();
    });
    catalogueErrorId = cardManager->AddCardDataUpdateErrorHandler([self] {
      Popup(CardUpdateFailedMessage);
      if (auto* me = self.Get()) me->CatalogueArrived();
    });
    catalogueHandlers = true;
    // Requested after both handlers are in place, so an answer given at once is not missed.
    cardManager->CardDataUpdateRequest();
  }
  co_await HoldingCardView();
}

void CollectionsInitializer::CatalogueArrived() {
  // Every refresh of the catalogue calls back (two refreshes in flight call back twice): a list
  // that already shows every card is left as it is.
  if (!waitingForCatalogue && !listHasMissingCards) return;
  waitingForCatalogue = false;
  // The view that fetched may have ended already without building, so a new one is started. It
  // uses the stored answer or joins the request still running.
  StartRoutine(HoldingCardView());
}

Platform::Routine CollectionsInitializer::HoldingCardView() {
  // If the catalogue arrives during the fetch, view 1 is waiting when view 2 raises the number to
  // 2. Both wake on the same answer: view 1 sees 1 against 2 and leaves, view 2 decodes and
  // builds.
  const std::uint64_t generation = ++viewGeneration;
  if (!response) {
    // A request already running is shared, so quick taps on the sort buttons do not send one each.
    if (!fetch) {
      GameManager* game = GameManager::Instance();
      std::string userId = game && game->LoginUser() ? game->LoginUser()->Id() : std::string();
      // The id is encoded so that a slash or a question mark in it cannot change the path.
      std::string address = Scripts::Controller::Core::APIURIConst::BaseURI() + "user/" +
                            Platform::Text::PercentEncode(userId) + "/holding_cards";
      fetch = Scripts::Controller::Core::ApiHttpClient::Get().Send("GET", address);
    }
    // Each view holds its own reference, because the view that takes the answer clears the shared
    // one while others may still be polling.
    std::shared_ptr<Platform::HttpRequest> request = fetch;
    while (!request->IsDone()) co_await Platform::NextFrame();
    // Every view waiting for this answer wakes in the same frame; the latest one takes it.
    if (generation != viewGeneration) co_return;
    // Cleared before the answer is examined: after an error or an unreadable body there is no
    // stored response, and the next view sends a new request.
    fetch.reset();
    if (!request->Error().empty()) {
      // Any transport error leads back to the login screen once the popup's action runs.
      Scripts::Domain::SceneLoadRequest title(LoadableSceneOption::Login, false);
      Popup(request->Error(), [title] { title.LoadScene(); });
      co_return;
    }
    auto decoded = Scripts::Data::DecodeBody<Scripts::Data::Response::GachaResponse>(*request);
    if (!decoded) {
      Platform::Log::Error("collection: the holdings answer could not be read (" + decoded.Error() +
                           "); the list stays empty");
      co_return;
    }
    response = std::make_shared<Scripts::Data::Response::GachaResponse>(std::move(decoded).Value());
    if (GameManager* game = GameManager::Instance()) game->SetHoldingCardList(response->Data());
  }
  // With the catalogue still missing, the holdings are stored but nothing is drawn;
  // CatalogueArrived starts the view that builds from them.
  if (generation != viewGeneration || waitingForCatalogue) co_return;
  co_await Build(generation);
}

Platform::Routine CollectionsInitializer::Build(std::uint64_t generation) {
  OnClear();
  ++buildCount;
  listedCardIds.clear();
  listHasMissingCards = false;
  building = true;
  Platform::GameObject* parent = container.Get();
  Platform::Engine* engine = Platform::Engine::Current();
  if (!parent || !engine || !cardItemTemplate.IsSet()) {
    building = false;
    co_return;
  }
  std::vector<HoldingCardSorter::Entry> entries =
      HoldingCardSorter::Sort(response->Data(), sortType);
  // Filled for the whole list before the first pause, so a catalogue refresh arriving between two
  // frames already knows whether cards are missing, and the listed ids are complete while items
  // are still being added.
  for (const HoldingCardSorter::Entry& entry : entries) {
    listedCardIds.push_back(entry.holding->CardId());
    if (!entry.card) listHasMissingCards = true;
  }
  Platform::Weak<CollectionsInitializer> self(this);
  auto frameStart = std::chrono::steady_clock::now();
  int inFrame = 0;
  // Both conditions must hold before a pause: the minimum guarantees progress on a slow device,
  // and the time limit lets a fast one add more in the same frame. The sorted entries live in the
  // coroutine and survive the pause.
  for (const HoldingCardSorter::Entry& entry : entries) {
    // A long list goes on in the next frame once this one has had its share.
    if (inFrame >= ItemsPerFrameAtLeast &&
        std::chrono::steady_clock::now() - frameStart > BuildBudgetPerFrame) {
      // A build that finds itself replaced leaves the building flag alone, since it then belongs
      // to the later build.
      co_await Platform::NextFrame();
      // A later view has replaced this list: it builds its own.
      if (generation != viewGeneration) co_return;
      // Looked up again because the container may have been destroyed during the pause.
      parent = container.Get();
      if (!parent) co_return;
      frameStart = std::chrono::steady_clock::now();
      inFrame = 0;
    }
    ++inFrame;
    AddItem(*engine, *parent, entry);
  }
  building = false;
}

void CollectionsInitializer::AddItem(Platform::Engine& engine, Platform::GameObject& parent,
                                     const HoldingCardSorter::Entry& entry) {
  Platform::GameObject* item = engine.Instantiate(cardItemTemplate, &parent);
  item->SetName(item->Name() + "_" + entry.holding->CardId());
  item->MutableRect().localScale = {1, 1};
  // The picture may sit on a child of the template; one is added if there is none, so the steps
  // below can rely on it.
  Platform::RawImage* picture = item->GetComponentInChildren<Platform::RawImage>();
  if (!picture) picture = item->AddComponent<Platform::RawImage>();
  Presentation::CardRarityLook::ApplyFrame(*picture, entry.card.get());
  if (Platform::GameObject* starsObject = item->FindChild("Stars")) {
    if (auto* stars = starsObject->GetComponent<Platform::Label>()) {
      Presentation::CardRarityLook::ApplyStars(*stars, entry.card.get());
    }
  }
  // A holding whose card is not in the catalogue is still listed, but its tap is left unconnected
  // because the detail window has no card to show.
  if (Platform::Button* button = item->GetComponentInChildren<Platform::Button>();
      button && entry.card) {
    Platform::Weak<CollectionsInitializer> self(this);
    // The handler holds its own share of the card, since the entries are gone once the build ends.
    std::shared_ptr<const Scripts::Data::Entity::ICard> card = entry.card;
    button->onClick.Connect([self, card] {
      if (auto* me = self.Get()) me->OpenDetail(card);
    });
  }
  if (auto* loader = Scripts::Domain::CardTextureLoader::Instance()) {
    loader->SetFront(entry.card.get(), picture);
  }
}

void CollectionsInitializer::OnClear() {
  Platform::GameObject* parent = container.Get();
  if (!parent) return;
  for (const auto& child : parent->Children()) {
    // Hidden now, so the frame that builds the next list never draws both.
    child->SetActive(false);
    Platform::Destroy(child.get());
  }
}

void CollectionsInitializer::OnRareSort() {
  // Cleared at once, so the old order does not stay visible if the view still has to wait for the
  // holdings. The new order is set before the routine starts because Build reads it when sorting.
  OnClear();
  sortType = SortType::Rare;
  StartRoutine(HoldingCardView());
  SetInteractable(rareSortButton, false);
  SetInteractable(getSortButton, true);
}

void CollectionsInitializer::OnGetSort() {
  OnClear();
  sortType = SortType::Get;
  StartRoutine(HoldingCardView());
  SetInteractable(rareSortButton, true);
  SetInteractable(getSortButton, false);
}

void CollectionsInitializer::OpenDetail(
    const std::shared_ptr<const Scripts::Data::Entity::ICard>& card) {
  Platform::GameObject* window = modal.Get();
  if (!window || !card) return;
  Platform::RawImage* front = ChildImage(window, "RawImage");
  Platform::RawImage* back = ChildImage(window, "RawImage_Back");
  // One card large: its whole picture (one decode, on a tap).
  if (front) front->SetTexture(Scripts::Domain::CardResourceManager::LoadTexture(*card));
  if (back) {
    back->SetTexture(Scripts::Domain::CardResourceManager::LoadBackTexture(
        *card, Platform::Weak<Platform::RawImage>(back)));
    // A card without a back picture shows the definition's "NoBack" face instead of a blank one.
    if (Platform::GameObject* noBack = back->Owner()->FindChild("NoBack")) {
      noBack->SetActive(!Scripts::Domain::CardResourceManager::HasBackImage(*card));
    }
  }
  // The side is chosen before the window appears, so a window last closed on the back opens on the
  // front without showing the wrong face.
  ShowSide(true);
  window->SetActive(true);
}

// Sets the hint and both faces from one flag, so they cannot disagree; a missing hint or face is
// skipped.
void CollectionsInitializer::ShowSide(bool front) {
  Platform::GameObject* window = modal.Get();
  if (!window) return;
  if (Platform::Label* hint = modalTapInfoText.Get())
    hint->SetText(front ? frontTapInfo : backTapInfo);
  if (Platform::GameObject* f = window->FindChild("RawImage")) f->SetActive(front);
  if (Platform::GameObject* b = window->FindChild("RawImage_Back")) b->SetActive(!front);
}

}  // namespace Corvel::Application
