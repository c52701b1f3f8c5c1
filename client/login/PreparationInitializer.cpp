#include "client/login/PreparationInitializer.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "client/api/FileSizeController.h"
#include "client/api/UserController.h"
#include "client/cards/CardManager.h"
#include "client/cards/CardResourceManager.h"
#include "client/dialogs/PopupManager.h"
#include "client/frame/DebugLogTracer.h"
#include "client/login/GameManager.h"
#include "client/storage/JsonPrefs.h"
#include "client/storage/PlayerPrefConstKey.h"
#include "client/storage/UserAccessToken.h"
#include "platform/core/Log.h"
#include "platform/net/Reachability.h"

namespace Corvel::Application {

using Manager::CardManager;
using Manager::GameManager;
using Manager::PopupManager;
using Scripts::Controller::FileSizeController;
using Scripts::Controller::UserController;
using Scripts::Data::Definition::LoadableSceneOption;
using Scripts::Domain::CardResourceManager;
using Scripts::Domain::SceneLoadRequest;

namespace {

// Without a popup manager the message is dropped. Update then skips its popup test too, so a
// stopped chain still gets its return button.
void Popup(std::string message, std::function<void()> action = {}) {
  if (auto* popups = PopupManager::Instance())
    popups->OpenRequest(std::move(message), std::move(action));
}

// Leaves the stored token in place, unlike SignOutAction, so a user who still has one meets the
// tap prompt on the title screen.
void LoadTitleDirectly() {
  if (Platform::Engine* engine = Platform::Engine::Current()) {
    engine->LoadScene("login", Platform::LoadSceneMode::Replace);
  }
}

}  // namespace

std::string PreparationInitializer::DownloadQuestion(double megabytes) {
  // A size of 0 or NaN counts as unknown and selects the fixed text below; 12.5 is shown as
  // "12.50".
  if (megabytes != 0 && !std::isnan(megabytes)) {
    return fmt::format("追加ダウンロードをします。\n（約 {:.2f} MB)", megabytes);
  }
  return "追加ダウンロードをします。\n（約 50.0 MB）";
}

std::string PreparationInitializer::IndicatorText(double share) {
  return fmt::format("{:.2f}%", share * 100.0);
}

void PreparationInitializer::Awake() {
  if (Platform::GameObject* m = modal.Get()) m->SetActive(false);
  if (Platform::Button* back = returnButton.Get()) {
    back->Owner()->SetActive(false);
    Own(back->onClick.Connect([] { LoadTitleDirectly(); }));
  }
  // Set before Start, whose chain may reach CardCatalogue and use this pointer without a null
  // test.
  cardManager = &CardManager::Instance();
  if (auto* tracer = Utility::DebugLogTracer::Instance()) tracer->Initialize();
}

void PreparationInitializer::Start() {
  // Must come before NetworkCheck, since AddProgress adds to whatever the bar already holds.
  if (Platform::Image* bar = progressbar.Get()) bar->SetFillAmount(0);
  sceneLoadRequest = SceneLoadRequest(LoadableSceneOption::Login, false);
  NetworkCheck();
}

namespace {

// No popup is shown, queued, or still on screen while its screen unloads.
bool NoPopupLeft() {
  PopupManager* popups = PopupManager::Instance();
  if (popups && (popups->IsOpen() || popups->QueuedCount() > 0)) return false;
  Platform::Engine* engine = Platform::Engine::Current();
  return !(engine && engine->FindScene(PopupManager::PopupSceneName));
}

}  // namespace

void PreparationInitializer::Update() {
  if (waitingForNotice) {
    if (!NoPopupLeft()) return;
    waitingForNotice = false;
    Finish();
    return;
  }
  Platform::Button* back = returnButton.Get();
  if (!stopped || !back || back->Owner()->ActiveSelf()) return;
  // Not while a popup is left (its dimmed area would take the tap meant for the button).
  if (!NoPopupLeft()) return;
  back->Owner()->SetActive(true);
}

void PreparationInitializer::AddProgress(float amount) {
  if (Platform::Image* bar = progressbar.Get()) bar->SetFillAmount(bar->FillAmount() + amount);
}

void PreparationInitializer::SetProgressText(const char* text) {
  if (Platform::Label* label = progressText.Get()) label->SetText(text);
}

std::function<void()> PreparationInitializer::SignOutAction() {
  // The request is copied so that the action does not depend on this component, which may be gone
  // when the popup closes.
  SceneLoadRequest title = sceneLoadRequest;
  return [title] {
    // The token goes first: the title screen picks its sign-in window or tap prompt by whether one
    // is stored.
    Domain::User::UserAccessToken::Remove();
    title.LoadScene();
  };
}

void PreparationInitializer::NetworkCheck() {
  AddProgress(0.1f);
  GameManager::Instance();
  if (Platform::Reachability::IsReachable()) {
    UserInformation();
    return;
  }
  Stop();
  // This popup goes back without removing the token, so the user need not sign in again after a
  // network loss.
  Popup(NetworkLostMessage,
        [] { SceneLoadRequest(LoadableSceneOption::Login, false).LoadScene(); });
}

void PreparationInitializer::UserInformation() {
  SetProgressText("ユーザー情報を取得しています。");
  GameManager* game = GameManager::Instance();
  if (game && game->LoginUser()) {
    CardCatalogue();
    return;
  }
  LoginCheck();
}

void PreparationInitializer::LoginCheck() {
  // Tested locally first, so the server is not asked when there is no token.
  if (!Domain::User::UserAccessToken::Has()) {
    Stop();
    Popup(NoTokenMessage, SignOutAction());
    return;
  }
  // An answer of false is a valid reply and leads to sign-out, while a failed request only stops
  // the chain and keeps the token.
  Platform::Weak<PreparationInitializer> self(this);
  UserController::IsLoginRequest(
      [self](bool signedIn) {
        PreparationInitializer* me = self.Get();
        if (!me) return;
        if (signedIn) {
          me->UserRecord();
          return;
        }
        me->Stop();
        Popup(SignedOutMessage, me->SignOutAction());
      },
      [self](const std::string&) {
        if (PreparationInitializer* me = self.Get()) me->Stop();
      });
}

void PreparationInitializer::UserRecord() {
  Platform::Weak<PreparationInitializer> self(this);
  UserController::GetUserRequest(
      [self](std::shared_ptr<Scripts::Data::Entity::IUser> user) {
        PreparationInitializer* me = self.Get();
        if (!me) return;
        // Stored before the chain goes on, so that a later pass through UserInformation finds the
        // user and skips both requests. An answer that arrives after this screen is gone is
        // dropped above and stores nothing.
        if (GameManager* game = GameManager::Instance()) game->SetLoginUser(std::move(user));
        me->CardCatalogue();
      },
      [self](const std::string&) {
        PreparationInitializer* me = self.Get();
        if (!me) return;
        me->Stop();
        Popup(UserFailedMessage, me->SignOutAction());
      });
}

void PreparationInitializer::CardCatalogue() {
  AddProgress(0.1f);
  SetProgressText("カード情報を取得しています。");
  // The catalogue keeps its handlers for the rest of the run and runs them at every later
  // refresh: these two remove themselves on the first success, or on a failure when no other
  // refresh is in flight, and act only while this screen lives.
  Platform::Weak<PreparationInitializer> self(this);
  auto ids = std::make_shared<std::pair<std::uint64_t, std::uint64_t>>();
  CardManager* catalogue = cardManager;
  auto detach = [catalogue, ids] {
    catalogue->RemoveCardDataUpdateSuccessHandler(ids->first);
    catalogue->RemoveCardDataUpdateErrorHandler(ids->second);
  };
  ids->first = cardManager->AddCardDataUpdateSuccessHandler([self, detach] {
    detach();
    if (auto* me = self.Get()) me->PictureCheck();
  });
  ids->second = cardManager->AddCardDataUpdateErrorHandler([self, detach, catalogue] {
    // The catalogue's first-use refresh and this one may both be in flight: a failure of one
    // while the other may still succeed is no reason to stop.
    if (catalogue->PendingRequestCount() > 0) return;
    detach();
    if (auto* me = self.Get()) me->Stop();
  });
  cardManager->CardDataUpdateRequest();
}

void PreparationInitializer::PictureCheck() {
  AddProgress(0.1f);
  SetProgressText("カードの画像が保存されているかチェックしています。");
  if (std::shared_ptr<const CardManager::CardListType> cards = cardManager->CardList()) {
    for (const auto& card : *cards) CardResourceManager::CardPreparationInitialize(card);
  }
  if (CardResourceManager::GetDownloadQueueCount() == 0) {
    Finish();
    return;
  }
  // Pictures that failed earlier in this run after their answer had arrived: their own size is
  // what is still missing, closer than the server's total of every picture.
  if (std::optional<std::int64_t> bytes = CardResourceManager::KnownMissingBytes()) {
    DownloadQuestionStep(float(double(*bytes) / (1024.0 * 1024.0)));
    return;
  }
  Platform::Weak<PreparationInitializer> self(this);
  FileSizeController::GetDownloadCardsFileSize(
      [self](float megabytes) {
        if (auto* me = self.Get()) me->DownloadQuestionStep(megabytes);
      },
      [self](const std::string&) {
        if (auto* me = self.Get()) me->Stop();
      });
}

void PreparationInitializer::DownloadQuestionStep(float megabytes) {
  if (Platform::Label* text = mainText.Get()) text->SetText(DownloadQuestion(megabytes));
  Platform::Weak<PreparationInitializer> self(this);
  if (Platform::Button* download = downloadButton.Get()) {
    Own(download->onClick.Connect([self] {
      if (auto* me = self.Get()) me->PictureDownload();
    }));
  }
  if (Platform::Button* title = titleButton.Get()) {
    Own(title->onClick.Connect([] { LoadTitleDirectly(); }));
  }
  // Shown last, when the text is set and both buttons are bound.
  if (Platform::GameObject* m = modal.Get()) m->SetActive(true);
}

void PreparationInitializer::PictureDownload() {
  if (Platform::GameObject* m = modal.Get()) {
    // A second press in the same frame finds the question already closed.
    if (!m->ActiveSelf()) return;
    m->SetActive(false);
  }
  StartRoutine(DownloadIndicatorRoutine(CardResourceManager::GetDownloadQueueCount()));
  SetProgressText("カード画像をダウンロードしています。\n");
  Platform::Weak<PreparationInitializer> self(this);
  CardResourceManager::TakeDownloadFailures();
  CardResourceManager::StartDownloadOperation([self] {
    PreparationInitializer* me = self.Get();
    if (!me) return;
    // The notice of pictures not saved is read before the screen changes (a replacing load
    // would take it away): Update goes on once no popup is left.
    if (ReportDownloadFailures()) {
      me->waitingForNotice = true;
      return;
    }
    me->Finish();
  });
}

bool PreparationInitializer::ReportDownloadFailures() {
  const CardResourceManager::DownloadFailures failed = CardResourceManager::TakeDownloadFailures();
  if (failed.Total() == 0) return false;
  Platform::Log::Warning(fmt::format(
      "preparation: {} card pictures were not saved ({} network, {} storage, {} damaged on the "
      "host); they are fetched again at the next preparation",
      failed.Total(), failed.network, failed.storage, failed.picture));
  Popup(failed.storage > 0 ? PicturesNotSavedMessage : PicturesNotFetchedMessage);
  return true;
}

void PreparationInitializer::Finish() {
  AddProgress(0.5f);
  SetProgressText("ユーザーに関する情報を取得しています。");
  try {
    GameManager::UpdateLogin();
  } catch (const std::exception& e) {
    // A cache directory that cannot be written: nothing later can keep the session either.
    Platform::Log::Error(std::string("preparation: today's login could not be saved: ") + e.what());
    Stop();
    Popup(StorageFailedMessage, [] { LoadTitleDirectly(); });
    return;
  }
  GameManager* game = GameManager::Instance();
  if (game) game->SetHasCompletedPreparation(true);
  if (Data::JsonPrefs::ContainsKey(PlayerPrefConstKey::FirstGacha)) {
    if (game) game->UpdateHoldingCardRequest({});
    OpenHome();
    return;
  }
  // No record of the tutorial's draw on this device: a user who already holds cards (a new
  // install, a cleared cache) made it elsewhere, and the server would refuse it again. The
  // holdings decide, so their answer is awaited before the screen changes.
  if (!game) return;
  Platform::Weak<PreparationInitializer> self(this);
  game->UpdateHoldingCardRequest(
      [self] {
        PreparationInitializer* me = self.Get();
        if (!me) return;
        GameManager* manager = GameManager::Instance();
        if (manager && !manager->HoldingCardList().empty()) {
          me->OpenHome();
          return;
        }
        if (Platform::Engine* engine = Platform::Engine::Current()) {
          engine->LoadScene("tutorial", Platform::LoadSceneMode::Replace);
        }
      },
      [self](const std::string&) {
        if (PreparationInitializer* me = self.Get()) me->Stop();
      });
}

void PreparationInitializer::OpenHome() {
  sceneLoadRequest = SceneLoadRequest(LoadableSceneOption::Home, true);
  AddProgress(0.2f);
  sceneLoadRequest.LoadScene();
}

Platform::Routine PreparationInitializer::DownloadIndicatorRoutine(int startAmount) {
  if (Platform::GameObject* w = downloadProgressWindow.Get()) w->SetActive(true);
  UpdateIndicator(startAmount);
  // Yields before the first count test, so that PictureDownload can go on to start the operation;
  // a count of zero read too early would close the window at once.
  co_await Platform::NextFrame();
  for (;;) {
    if (CardResourceManager::GetWaitingDownloadCount() <= 0) {
      if (Platform::GameObject* w = downloadProgressWindow.Get()) w->SetActive(false);
      co_return;
    }
    UpdateIndicator(startAmount);
    co_await Platform::NextFrame();
  }
}

void PreparationInitializer::UpdateIndicator(int startAmount) {
  // The share falls as work completes: with 8 at the start and 2 waiting it is 0.25, shown as
  // "25.00%" with a quarter of the bar filled. A start amount of 0 gives 0 instead of dividing by
  // zero.
  double share = startAmount > 0
                     ? double(CardResourceManager::GetWaitingDownloadCount()) / double(startAmount)
                     : 0.0;
  if (Platform::Label* text = downloadProgressText.Get()) text->SetText(IndicatorText(share));
  if (Platform::Image* bar = downloadProgressBar.Get()) bar->SetFillAmount(float(share));
}

}  // namespace Corvel::Application
