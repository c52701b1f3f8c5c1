/*
 * Small stateless helpers for the market screens, which reach popups, scenes, the session and the
 * card catalogue through their current instances. Popup, LoadDirectly and RefreshUserAndOpenMarket
 * do nothing when the instance they need is absent.
 */
#include "client/market/MarketScreenSupport.h"

#include "client/cards/CardManager.h"
#include "client/dialogs/PopupManager.h"
#include "client/frame/SceneLoadRequest.h"
#include "client/login/GameManager.h"

namespace Corvel::Scripts::Presentation::Presenter::Market {

// Without a popup manager the action is dropped along with the message, so nothing that must
// happen in any case should depend on it.
void MarketScreenSupport::Popup(std::string message, std::function<void()> action) {
  if (auto* popups = Application::Manager::PopupManager::Instance())
    popups->OpenRequest(std::move(message), std::move(action));
}

void MarketScreenSupport::LoadDirectly(const std::string& name) {
  if (Platform::Engine* engine = Platform::Engine::Current())
    engine->LoadScene(name, Platform::LoadSceneMode::Replace);
}

void MarketScreenSupport::Clear(Platform::GameObject* container) {
  if (!container) return;
  // Counting upwards works because destruction is deferred: children keep their indexes during the
  // loop.
  for (std::size_t i = 0; i < container->ChildCount(); ++i) {
    Platform::GameObject* child = container->Child(i);
    // Already marked by an earlier call in the same frame and still in the child list.
    if (child->IsDestroying()) continue;
    child->SetActive(false);
    Platform::Destroy(child);
  }
}

Platform::GameObject* MarketScreenSupport::AddItem(const Platform::TemplateRef& templ,
                                                   Platform::GameObject* container) {
  Platform::Engine* engine = Platform::Engine::Current();
  if (!engine || !container) return nullptr;
  Platform::GameObject* item = engine->Instantiate(templ, container);
  if (!item) return nullptr;
  // Set after the copy has its parent, so the template's own scale and offset do not carry over
  // into the list.
  item->MutableRect().localScale = {1, 1};
  item->MutableRect().anchoredPosition = {0, 0};
  return item;
}

void MarketScreenSupport::RefreshUserAndOpenMarket() {
  Application::Manager::GameManager* game = Application::Manager::GameManager::Instance();
  if (!game) return;
  game->StartRoutine(game->UpdateUserInfoRequestRoutine([] {
    Domain::SceneLoadRequest(Data::Definition::LoadableSceneOption::Market, true).LoadScene();
  }));
}

MarketScreenSupport::HandlerIds MarketScreenSupport::RefreshCatalogue(
    std::function<void()> rebuild) {
  auto& catalogue = Application::Manager::CardManager::Instance();
  HandlerIds ids;
  // Both handlers are in place before the request goes out, so even an immediate answer finds
  // them.
  ids.first = catalogue.AddCardDataUpdateSuccessHandler(std::move(rebuild));
  ids.second = catalogue.AddCardDataUpdateErrorHandler([] { Popup(CatalogueFailedMessage); });
  catalogue.CardDataUpdateRequest();
  return ids;
}

// Expects the pair as RefreshCatalogue built it, success id first and error id second; swapped ids
// would be looked up in the wrong handler list.
void MarketScreenSupport::RemoveCatalogueHandlers(const HandlerIds& ids) {
  auto& catalogue = Application::Manager::CardManager::Instance();
  catalogue.RemoveCardDataUpdateSuccessHandler(ids.first);
  catalogue.RemoveCardDataUpdateErrorHandler(ids.second);
}

}  // namespace Corvel::Scripts::Presentation::Presenter::Market
