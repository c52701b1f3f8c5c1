/*
 * Runs the screen's opening as one routine: the bonus request, a wait by frames with a deadline,
 * the notice if a bonus was granted, then the timeline. Each outcome of the bonus check, from a
 * missing token to a good answer, sets the checked flag and goes on to the timeline, so a failed
 * check does not cost the user the rows. The clock behind the deadline is one process-wide slot
 * that tests can replace.
 */
#include "client/home/HomeInitializer.h"

#include "client/api/APIURIConst.h"
#include "client/api/ApiHttpClient.h"
#include "client/api/TimelineController.h"
#include "client/api/records/JsonDecoder.h"
#include "client/api/records/LoginBonusResponse.h"
#include "client/dialogs/PopupManager.h"
#include "client/frame/SceneLoadRequest.h"
#include "client/storage/UserAccessToken.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/text/PercentEncoding.h"
#include "platform/ui/Label.h"

namespace Corvel::Application {

using Scripts::Data::Definition::LoadableSceneOption;

namespace {

// A local static, so it exists from its first use on, and one replacement serves every instance.
HomeInitializer::Clock& ClockSlot() {
  static HomeInitializer::Clock clock;
  return clock;
}

std::chrono::steady_clock::time_point Now() {
  return ClockSlot() ? ClockSlot()() : std::chrono::steady_clock::now();
}

}  // namespace

void HomeInitializer::SetClockForTests(Clock clock) { ClockSlot() = std::move(clock); }

void HomeInitializer::Start() { StartRoutine(LoginBonusRoutine()); }

Platform::Routine HomeInitializer::LoginBonusRoutine() {
  // Get() would make and store a new token when none is stored, and a token no account has
  // would then pass for a sign-in at the next login check: signed out, there is no bonus to ask.
  if (!Domain::User::UserAccessToken::Has()) {
    Platform::Log::Info("login bonus: no access token stored; no bonus asked for");
    loginBonusChecked = true;
    SetupTL();
    co_return;
  }
  std::string address = Scripts::Controller::Core::APIURIConst::BaseURI() +
                        "request/login_bonus?access_token=" +
                        Platform::Text::PercentEncode(Domain::User::UserAccessToken::Get());
  std::shared_ptr<Platform::HttpRequest> request =
      Scripts::Controller::Core::ApiHttpClient::Get().Send("GET", address);
  // Fixed once, after sending; the loop reads Now() again each frame, so a replaced clock can end
  // the wait without real time passing.
  const auto deadline = Now() + LoginBonusTimeout;
  while (!request->IsDone() && Now() < deadline) co_await Platform::NextFrame();

  bool granted = false;
  // Asks the request, not the clock: an answer that is complete on the very frame the deadline
  // passes still counts.
  if (!request->IsDone()) {
    // Dropping the request ends the transfer.
    request.reset();
    Platform::Log::Warning("login bonus: no answer within " +
                           std::to_string(LoginBonusTimeout.count()) +
                           " s; taken as no bonus this visit");
  } else if (!request->Error().empty()) {
    Platform::Log::Warning("login bonus: the request failed (" + request->Error() +
                           "); taken as no bonus this visit");
  } else {
    auto decoded = Scripts::Data::Decode<Scripts::Data::Response::LoginBonusResponse>(
        request->Text());
    if (decoded) {
      granted = decoded.Value().Data();
    } else {
      Platform::Log::Warning("login bonus: the server's answer could not be read (" +
                             decoded.Error() + "); taken as no bonus this visit");
    }
  }
  loginBonusChecked = true;
  if (granted) {
    if (auto* popups = Manager::PopupManager::Instance()) {
      // Captured by value below, since the notice may be closed long after this routine has ended.
      Scripts::Domain::SceneLoadRequest home(LoadableSceneOption::Home, true);
      popups->OpenRequest(LoginBonusMessage, [home] { home.LoadScene(); });
    }
  }
  // Follows the queuing of the notice directly, without waiting for the user to close it.
  SetupTL();
}

void HomeInitializer::SetupTL() {
  Platform::Weak<HomeInitializer> self(this);
  Scripts::Controller::TimelineController::GetRequest(
      [self](std::vector<std::shared_ptr<const Scripts::Data::Entity::ITimeline>> entries) {
        HomeInitializer* me = self.Get();
        if (!me) return;
        // Set even for an empty answer, which hides every row; a failed request leaves it false.
        me->timelineShown = true;
        // Rows and entries pair by index: with three rows and two entries the row at index 2 is
        // hidden; with five entries the last two are ignored.
        for (std::size_t i = 0; i < me->tlObjs.size(); ++i) {
          Platform::GameObject* row = me->tlObjs[i].Get();
          if (!row) continue;
          if (i >= entries.size()) {
            row->SetActive(false);
            continue;
          }
          Platform::GameObject* text = row->FindChild("Text");
          Platform::Label* label = text ? text->GetComponent<Platform::Label>() : nullptr;
          if (label && entries[i]) label->SetText(entries[i]->Message());
          // Rows start hidden; only a row with something to say is shown (never a bare bullet).
          row->SetActive(label && entries[i] && !entries[i]->Message().empty());
        }
      },
      {});
}

}  // namespace Corvel::Application
