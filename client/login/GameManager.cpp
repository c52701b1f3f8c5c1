/*
 * Keeps the session's user and holdings up to date and decides what happens when the app returns
 * to the foreground. A resume compares today's date with the stored one: on the same day it checks
 * the login and fetches the user again, on another day it announces a restart through the
 * preparation scene. Answers reach the manager through weak references, so one that comes after
 * its end stores nothing. The date check itself does not move the stored date; that is left to
 * UpdateLogin.
 */
#include "client/login/GameManager.h"

#include <stdexcept>

#include "client/api/APIURIConst.h"
#include "client/api/ApiHttpClient.h"
#include "client/api/UserController.h"
#include "client/api/records/GachaResponse.h"
#include "client/api/records/JsonDecoder.h"
#include "client/dialogs/PopupManager.h"
#include "client/frame/SceneLoadRequest.h"
#include "client/storage/JsonPrefs.h"
#include "client/storage/LocalDateTimeText.h"
#include "client/storage/PlayerPrefConstKey.h"
#include "client/storage/UserAccessToken.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/os/LocalClock.h"
#include "platform/text/PercentEncoding.h"

namespace Corvel::Application::Manager {

using Scripts::Controller::UserController;
using Scripts::Data::Definition::LoadableSceneOption;
using Scripts::Domain::SceneLoadRequest;

namespace {

// Without a popup manager the message is dropped and its action never runs.
void Popup(std::string message, std::function<void()> action = {}) {
  if (auto* popups = PopupManager::Instance())
    popups->OpenRequest(std::move(message), std::move(action));
}

}  // namespace

// Acts on the flag that OnApplicationPause sets just before calling this. The user is requested
// only from the login check's success callback, so not for a token the server has turned down.
void GameManager::GamePreparation() {
  SceneLoadRequest preparation(LoadableSceneOption::Preparation, false);
  if (hasCompletedPreparation) {
    Platform::Weak<GameManager> self(this);
    IsLoginCheck([self] {
      if (GameManager* manager = self.Get()) manager->GetLoginUserRequest();
    });
    return;
  }
  Popup("情報の更新のため再起動します。", [preparation] { preparation.LoadScene(); });
}

void GameManager::IsLoginCheck(std::function<void()> successInvokeEvent) {
  SceneLoadRequest login(LoadableSceneOption::Login, false);
  // Has() only looks; Get() would make and store a token for a signed-out user.
  if (!Domain::User::UserAccessToken::Has()) {
    login.LoadScene();
    return;
  }
  UserController::IsLoginRequest(
      [login, successInvokeEvent = std::move(successInvokeEvent)](bool signedIn) {
        if (!signedIn) {
          login.LoadScene();
          return;
        }
        if (successInvokeEvent) successInvokeEvent();
      },
      {});
}

void GameManager::GetLoginUserRequest() {
  Platform::Weak<GameManager> self(this);
  UserController::GetUserRequest(
      [self](std::shared_ptr<Scripts::Data::Entity::IUser> user) {
        if (GameManager* manager = self.Get()) manager->loginUser = std::move(user);
      },
      {});
}

// The holdings are stored before `callback` runs, so it can read the new list from the manager.
// Once the manager is gone `callback` is not called, while `operationError` is passed on without
// that check.
void GameManager::UpdateHoldingCardRequest(
    std::function<void()> callback, std::function<void(const std::string&)> operationError) {
  Platform::Weak<GameManager> self(this);
  std::string userId = loginUser ? loginUser->Id() : std::string();
  UserController::GetUserHoldingCard(userId,
                                     [self, callback = std::move(callback)](HoldingList holdings) {
                                       GameManager* manager = self.Get();
                                       if (!manager) return;
                                       manager->SetHoldingCardList(holdings);
                                       if (callback) callback();
                                     },
                                     std::move(operationError));
}

void GameManager::UpdateUserInfoRequest(std::function<void()> callback) {
  StartRoutine(UpdateUserInfoRequestRoutine(std::move(callback)));
}

Platform::Routine GameManager::UpdateUserInfoRequestRoutine(std::function<void()> callback) {
  // The two answers are noted in shared state: the user request's callbacks may arrive after this
  // routine has ended (the manager is gone), and must then find nothing to write into.
  struct Arrivals {
    bool userArrived = false;
    bool userFailed = false;
  };
  auto arrivals = std::make_shared<Arrivals>();
  Platform::Weak<GameManager> self(this);
  UserController::GetUserRequest(
      [self, arrivals](std::shared_ptr<Scripts::Data::Entity::IUser> user) {
        if (GameManager* manager = self.Get()) manager->loginUser = std::move(user);
        arrivals->userArrived = true;
      },
      [arrivals](const std::string&) { arrivals->userFailed = true; });

  // Taken without waiting for a pending answer to the user request above, so the two requests can
  // be under way together.
  std::string userId = loginUser ? loginUser->Id() : std::string();
  std::string address = Scripts::Controller::Core::APIURIConst::BaseURI() + "user/" +
                        Platform::Text::PercentEncode(userId) + "/holding_cards";
  std::shared_ptr<Platform::HttpRequest> request =
      Scripts::Controller::Core::ApiHttpClient::Get().Send("GET", address);
  while (!request->IsDone()) co_await Platform::NextFrame();

  // From here on each early end skips `callback`: it runs only when the holdings were read and the
  // user has arrived.
  if (!request->Error().empty()) {
    SceneLoadRequest login(LoadableSceneOption::Login, false);
    Popup(request->Error(), [login] { login.LoadScene(); });
    co_return;
  }
  auto decoded = Scripts::Data::DecodeBody<Scripts::Data::Response::GachaResponse>(*request);
  if (!decoded) {
    Platform::Log::Error("holdings refresh: the server's answer could not be read: " +
                         decoded.Error());
    co_return;
  }
  // Stored before the wait for the user, so the new holdings stay even when the user request
  // fails.
  SetHoldingCardList(decoded.Value().Data());

  while (!arrivals->userArrived) {
    if (arrivals->userFailed) co_return;
    co_await Platform::NextFrame();
  }
  if (callback) callback();
}

bool GameManager::CheckDateChanged() {
  const std::string key(PlayerPrefConstKey::LastLoginDate);
  // With no date stored yet, a resume takes the restart path.
  if (!Data::JsonPrefs::ContainsKey(key)) return true;
  std::string text = Data::JsonPrefs::GetString(key, "");
  std::optional<Platform::LocalDateTime> stored = Data::LocalDateTimeText::Parse(text);
  if (!stored)
    throw std::runtime_error("the stored last login date cannot be read: '" + text + "'");
  Platform::LocalDateTime now = Platform::LocalClock::Now();
  // Only the calendar day counts: 23:59 to 00:01 the next day is a change, 00:01 to 23:59 on the
  // same day is none. A clock set back to an earlier day is a change too.
  return stored->Year() != now.Year() || stored->Month() != now.Month() ||
         stored->Day() != now.Day();
}

// Writes the text that CheckDateChanged parses back, so both must keep to the same format; a text
// that cannot be parsed makes that check throw.
void GameManager::UpdateLogin() {
  Data::JsonPrefs::SetString(PlayerPrefConstKey::LastLoginDate,
                             Data::LocalDateTimeText::Format(Platform::LocalClock::Now()));
  Data::JsonPrefs::Save();
}

void GameManager::OnApplicationPause(bool paused) {
  if (paused) return;
  bool changed = false;
  try {
    changed = CheckDateChanged();
  } catch (const std::exception& e) {
    // The resume handling ends here, as a failure: no restart popup, no login check.
    Platform::Log::Error(std::string("app resume: ") + e.what());
    return;
  }
  // Overwritten on each resume that gets this far: a new day clears it, so GamePreparation
  // announces the restart. After an unreadable date it keeps its earlier value.
  hasCompletedPreparation = !changed;
  GamePreparation();
}

}  // namespace Corvel::Application::Manager
