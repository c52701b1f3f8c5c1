/*
 * Prepares the two-tab gacha screen in a chain of routines and fills its rate windows. Start runs
 * PrepareRoutine, which fetches the holdings when the session has none, stores them in
 * GameManager, wires the tabs and then starts InfoRoutine. Any early return in PrepareRoutine
 * therefore leaves the tabs unwired and the rates unrequested. The rate answers arrive through
 * callbacks that hold weak label handles, so they do not depend on this component still being
 * there.
 */
#include "client/gacha/GachaInitializer.h"

#include <fmt/format.h>

#include "client/api/APIURIConst.h"
#include "client/api/ApiHttpClient.h"
#include "client/api/GachaController.h"
#include "client/api/records/GachaResponse.h"
#include "client/api/records/JsonDecoder.h"
#include "client/dialogs/AlertUtil.h"
#include "client/login/GameManager.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/text/PercentEncoding.h"
#include "platform/ui/Image.h"

namespace Corvel::Application {

using Manager::GameManager;
using Scripts::Controller::GachaController;

namespace {

void SetActive(const Platform::Weak<Platform::GameObject>& object, bool active) {
  if (Platform::GameObject* o = object.Get()) o->SetActive(active);
}

// The tab's highlight: the button's own image, white, shown or fully transparent.
void SetTabOpacity(const Platform::Weak<Platform::Button>& button, float alpha) {
  // Only the image's alpha changes; the button object stays active, so the tab that is not
  // highlighted is not switched off.
  Platform::Button* b = button.Get();
  if (!b) return;
  if (auto* image = b->Owner()->GetComponent<Platform::Image>()) {
    image->SetColor(Platform::Color{1, 1, 1, alpha});
  }
}

// A rate window's text is the content of its scroll view: as tall as its lines (the font's line
// skip is about 1.45 times its size), so the list scrolls to its last card and no further.
void FitHeight(Platform::Label& label) {
  // Counting starts at one and each newline adds one, so text that ends in a newline gets an extra
  // empty line. Two lines that both end in a newline count as 3, which at font size 20 gives a
  // height of 87.
  int lines = 1;
  for (char c : label.Text()) lines += c == '\n';
  label.Owner()->MutableRect().sizeDelta.y = float(lines) * float(label.FontSize()) * 1.45f;
}

}  // namespace

void GachaInitializer::Awake() {
  if (GameManager* game = GameManager::Instance()) game->GamePreparation();
  SetActive(rareGachaInfoModal, false);
  SetActive(coinGachaInfoModal, false);
}

void GachaInitializer::Start() {
  StartRoutine(PrepareRoutine());
}

Platform::Routine GachaInitializer::PrepareRoutine() {
  GameManager* game = GameManager::Instance();
  if (!game) co_return;
  // An empty list stands both for holdings not fetched yet and for a user who owns no cards, so
  // such a user causes a request on every opening.
  if (game->HoldingCardList().empty()) {
    // Without a signed-in user the guard has already queued the way back through preparation.
    if (!game->LoginUser()) {
      Platform::Log::Warning("gacha: no signed-in user; the holdings are not fetched");
      co_return;
    }
    // The id is encoded so that a character such as a slash cannot change the path.
    std::string address = Scripts::Controller::Core::APIURIConst::BaseURI() + "user/" +
                          Platform::Text::PercentEncode(game->LoginUser()->Id()) + "/holding_cards";
    std::shared_ptr<Platform::HttpRequest> request =
        Scripts::Controller::Core::ApiHttpClient::Get().Send("GET", address);
    while (!request->IsDone()) co_await Platform::NextFrame();
    if (!request->Error().empty()) {
      Utility::AlertUtil::Popup(request->Error());
      co_return;
    }
    auto decoded = Scripts::Data::DecodeBody<Scripts::Data::Response::GachaResponse>(*request);
    if (!decoded) {
      // An unreadable answer is logged without a popup, unlike a failed request, but it also ends
      // the routine before the tabs are wired.
      Platform::Log::Error("gacha: the holdings answer could not be read: " + decoded.Error());
      co_return;
    }
    // The wait above can span many frames, so the manager is fetched and checked again instead of
    // reusing the earlier pointer.
    if (GameManager* again = GameManager::Instance())
      again->SetHoldingCardList(decoded.Value().Data());
  }

  SetActive(gacha1Window, currentWindow == 1);
  SetActive(gacha2Window, currentWindow == 2);
  SetTabOpacity(g1OpenButton, currentWindow == 1 ? 1.0f : 0.0f);
  SetTabOpacity(g2OpenButton, currentWindow == 2 ? 1.0f : 0.0f);
  // The click handlers hold a weak handle and check it on each call, so a click after this
  // component is gone does nothing.
  Platform::Weak<GachaInitializer> self(this);
  if (Platform::Button* b = g1OpenButton.Get()) {
    Own(b->onClick.Connect([self] {
      if (GachaInitializer* me = self.Get()) me->ShowTab(1);
    }));
  }
  if (Platform::Button* b = g2OpenButton.Get()) {
    Own(b->onClick.Connect([self] {
      if (GachaInitializer* me = self.Get()) me->ShowTab(2);
    }));
  }
  // Set before the rates are requested, so readiness says nothing about whether the rate texts
  // have arrived.
  ready = true;
  StartRoutine(InfoRoutine());
}

void GachaInitializer::ShowTab(int page) {
  SetTabOpacity(g1OpenButton, page == 1 ? 1.0f : 0.0f);
  SetTabOpacity(g2OpenButton, page == 2 ? 1.0f : 0.0f);
  SetActive(gacha1Window, page == 1);
  SetActive(gacha2Window, page == 2);
}

Platform::Routine GachaInitializer::InfoRoutine() {
  co_await Platform::NextFrame();
  LoadRareGachaInfo();
  co_await Platform::NextFrame();
  LoadCoinGachaInfo();
}

void GachaInitializer::OpenRareGachaInfo() {
  SetActive(rareGachaInfoModal, true);
}

void GachaInitializer::OpenCoinGachaInfo() {
  SetActive(coinGachaInfoModal, true);
}

void GachaInitializer::LoadRareGachaInfo() {
  LoadInfo(rareSeriesId, rareGachaInfoText);
}

void GachaInitializer::LoadCoinGachaInfo() {
  LoadInfo(coinSeriesId, coinGachaInfoText);
}

void GachaInitializer::LoadInfo(const std::string& seriesId, Platform::Weak<Platform::Label> text) {
  // The callback captures just the label's weak handle; if the screen has gone before the answer
  // comes, the handle is empty and the answer is dropped. The text must be set before FitHeight,
  // which counts the lines of the label's current text.
  GachaController::GetInfo(seriesId,
                           [text](std::shared_ptr<const Scripts::Data::Entity::IGachaInfo> info) {
                             Platform::Label* label = text.Get();
                             if (!label || !info) return;
                             label->SetText(BuildInfoText(*info));
                             FitHeight(*label);
                           },
                           {});
}

std::string GachaInitializer::BuildInfoText(const Scripts::Data::Entity::IGachaInfo& info) {
  std::string text = "● 各レア度別排出確率\n";
  text += "星1: " + info.Rate1() + "%\n";
  text += "星2: " + info.Rate2() + "%\n";
  text += "星3: " + info.Rate3() + "%\n";
  text += "星4: " + info.Rate4() + "%\n";
  text += "\n● 排出キャラクター名称一覧\n";
  for (const auto& card : info.Cards()) {
    if (!card) continue;
    // Rarity counts from zero while the stars shown count from one: rarity 0 prints as 星1 and
    // rarity 3 as 星4, matching the four rate lines above.
    text += fmt::format("{0}(星{1})\n", card->DisplayName(), card->Rarity() + 1);
  }
  return text;
}

}  // namespace Corvel::Application
