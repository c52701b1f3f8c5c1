/*
 * Walks the user through a chain of page objects and ends in one request for cards. Awake hides
 * the pages and wires the buttons through OnNext, and Start then reveals the first page. A tap
 * either swaps pages or runs DoFirstGacha, which chooses between the home screen, an error popup
 * and the draw, whose cards go to GachaResultManager.
 */
#include "client/gacha/TutorialInitializer.h"

#include "client/api/GachaController.h"
#include "client/dialogs/AlertUtil.h"
#include "client/frame/SceneLoadRequest.h"
#include "client/gacha/GachaResultManager.h"
#include "client/login/GameManager.h"
#include "client/storage/JsonPrefs.h"
#include "client/storage/PlayerPrefConstKey.h"
#include "platform/core/Log.h"
#include "platform/os/Browser.h"

namespace Corvel::Application {

using Manager::GachaResultManager;
using Manager::GameManager;
using Scripts::Controller::GachaController;
using Scripts::Data::Definition::LoadableSceneOption;
using Scripts::Domain::SceneLoadRequest;

void TutorialInitializer::Awake() {
  for (auto* page : {&t1, &t2, &t3, &t4}) {
    if (Platform::GameObject* o = page->Get()) o->SetActive(false);
  }
  OnNext(t1OnNext, t2);
  OnNext(t1OnNextSm, t2);
  OnNext(t2OnNextU, t1);
  OnNext(t2OnNext, t3);
  OnNext(t2OnNextSm, t3);
  OnNext(t3OnNextU, t2);
  OnNext(t3OnNext, t4);
  OnNext(t3OnNextSm, t4);
  OnNext(t4OnNext, nullptr);
  OnNext(t4OnNextU, t3);
  if (Platform::Button* link = t4KiyakuLink.Get()) {
    Platform::Weak<TutorialInitializer> self(this);
    Own(link->onClick.Connect([self] {
      if (TutorialInitializer* me = self.Get()) Platform::Browser::Open(me->kiyakuUrl);
    }));
  }
}

void TutorialInitializer::Start() {
  if (Platform::GameObject* page = t1.Get()) page->SetActive(true);
}

void TutorialInitializer::OnNext(const Platform::Weak<Platform::Button>& onNextButton,
                                 const Platform::Weak<Platform::GameObject>& next) {
  Platform::Button* button = onNextButton.Get();
  if (!button) return;
  Platform::Weak<TutorialInitializer> self(this);
  Platform::Weak<Platform::Button> tapped = onNextButton;
  Platform::Weak<Platform::GameObject> target = next;
  Own(button->onClick.Connect([self, tapped, target] {
    TutorialInitializer* me = self.Get();
    if (!me) return;
    // An empty target stands for the draw, so t1 to t4 must be set: a step wired to an unset page
    // would start the draw too.
    if (target.IsEmpty()) {
      me->DoFirstGacha();
      return;
    }
    if (Platform::GameObject* page = target.Get()) page->SetActive(true);
    // The page to hide is found from the tapped button, so no current-page field has to be kept in
    // step.
    if (Platform::Button* b = tapped.Get()) {
      if (Platform::GameObject* current = b->Owner()->Parent()) current->SetActive(false);
    }
  }));
}

void TutorialInitializer::DoFirstGacha() {
  GameManager* game = GameManager::Instance();
  if (!game) return;
  // Checked before the sign-in, so a user with cards goes home even when LoginUser() is null.
  if (!game->HoldingCardList().empty()) {
    Platform::Log::Info("tutorial: the user already holds cards; no free draw, on to home");
    SceneLoadRequest(LoadableSceneOption::Home, true).LoadScene();
    return;
  }
  if (!game->LoginUser()) {
    Platform::Log::Warning("tutorial: no signed-in user; the first draw is not made");
    Utility::AlertUtil::Popup(ErrorMessage);
    return;
  }
  // Neither callback captures the component, so the answer does not depend on this screen still
  // existing.
  GachaController::Request(
      *game->LoginUser(), seriesId, FirstDrawCount,
      [](std::vector<std::shared_ptr<const Scripts::Data::Entity::IHoldingCard>> drawn) {
        GachaResultManager::StartGachaResult(std::move(drawn));
      },
      [](const std::string&) { Utility::AlertUtil::Popup(ErrorMessage); });
  // The exit for a missing signed-in user comes before this, so that case leaves the flag
  // unwritten.
  Data::JsonPrefs::SetString(PlayerPrefConstKey::FirstGacha, "already");
  Data::JsonPrefs::Save();
}

}  // namespace Corvel::Application
