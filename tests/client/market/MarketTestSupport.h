#pragma once
// The market screens in process over the reference server: a signed-in guest known to the session
// as after preparation, with cards drawn through the server's store, and helpers that read what
// the screens show and what the server was asked.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "client/api/UserController.h"
#include "client/market/MarketCardView.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RawImage.h"
#include "server/GameStore.h"
#include "tests/client/login/LoginTestSupport.h"

namespace MarketTest {

class MarketScreensTest : public LoginTest::AppScreensTest {
 protected:
  void SetUp() override {
    AppScreensTest::SetUp();
    Corvel::Scripts::Presentation::Presenter::Market::MarketCardView::ResetForTests();
    engine->LoadScene("home", Platform::LoadSceneMode::Replace);
    engine->Frame();
  }
  void TearDown() override {
    Corvel::Scripts::Presentation::Presenter::Market::MarketCardView::ResetForTests();
    AppScreensTest::TearDown();
  }

  // The app's own user: signed in, fetched, preparation marked complete, the catalogue loaded,
  // `draws` ten-card coin draws made on the server. Returns the token.
  std::string PreparedUser(int draws = 1, bool loadCatalogue = true) {
    std::string token = Corvel::Domain::User::UserAccessToken::Generate();
    SignInAsGuest(token);
    for (int i = 0; i < draws; ++i) server.Store().Draw(token, "coin", "10");
    auto* game = Corvel::Application::Manager::GameManager::Instance();
    bool got = false;
    Corvel::Scripts::Controller::UserController::GetUserRequest(
        [&](std::shared_ptr<Corvel::Scripts::Data::Entity::IUser> u) {
          game->SetLoginUser(u);
          got = true;
        },
        {});
    EXPECT_TRUE(StepUntil([&] { return got; }));
    game->SetHasCompletedPreparation(true);
    Corvel::Application::Manager::GameManager::UpdateLogin();
    if (loadCatalogue) {
      auto& catalogue = Corvel::Application::Manager::CardManager::Instance();
      catalogue.CardDataUpdateRequest();
      EXPECT_TRUE(StepUntil([&] { return !catalogue.CardList()->empty(); }));
    }
    return token;
  }
  // Another user, only on the server. Returns the token.
  std::string OtherUser(int draws = 1) {
    std::string token(32, '0');
    static int serial = 0;
    std::string n = std::to_string(++serial);
    token.replace(token.size() - n.size(), n.size(), n);
    token[0] = 'a';
    server.Store().BindGuest(token);
    for (int i = 0; i < draws; ++i) server.Store().Draw(token, "coin", "10");
    return token;
  }
  nlohmann::json Holdings(const std::string& userId) {
    auto source = server.Store().HoldingsAnswer(userId);
    std::string all, piece;
    while (source->Next(piece)) all += piece;
    return nlohmann::json::parse(all)["data"];
  }
  std::string UserId(const std::string& token) {
    return server.Store().OwnUser(token)["id"].get<std::string>();
  }
  int Coins(const std::string& token) { return server.Store().OwnUser(token)["coin"].get<int>(); }
  // Lists the user's first holding (or the one given) on the server; returns the listing's id.
  std::string List(const std::string& token, int price, int holding = 0) {
    std::string holdingId = Holdings(UserId(token))[holding]["id"].get<std::string>();
    return server.Store().CreateMarket(token, holdingId, std::to_string(price))["id"];
  }
  // Requests the server has answered for this path part (its access lines).
  int ServerCalls(const std::string& part) const {
    int n = 0;
    for (const std::string& line : server.LogLines()) n += line.find(part) != std::string::npos;
    return n;
  }
  // Waits until the server has logged `count` lines with `part` (its access line is written
  // after the answer has gone out) and the client has had the frames to read it.
  bool UntilServerCalls(const std::string& part, int count) {
    return StepUntil([&] { return ServerCalls(part) >= count; });
  }

  // Loads a screen directly and steps until `path` is active.
  void Open(const std::string& scene, const std::string& path) {
    engine->LoadScene(scene, Platform::LoadSceneMode::Replace);
    // The load takes effect in the next frame: until then the old screen would answer.
    Step(2);
    ASSERT_TRUE(StepUntil([&] { return Active(path); })) << path;
  }
  Platform::GameObject* Container(const std::string& scene) const {
    return Find(scene + "/Canvas/List/Content");
  }
  // The live (not dying, active) items of a list.
  std::vector<Platform::GameObject*> Items(const std::string& scene) const {
    std::vector<Platform::GameObject*> out;
    Platform::GameObject* c = Container(scene);
    if (!c) return out;
    for (std::size_t i = 0; i < c->ChildCount(); ++i) {
      Platform::GameObject* child = c->Child(i);
      if (!child->IsDestroying() && child->ActiveSelf()) out.push_back(child);
    }
    return out;
  }
  std::string ItemText(Platform::GameObject* item, const std::string& child) const {
    Platform::GameObject* o = item->FindChild(child);
    auto* label = o ? o->GetComponent<Platform::Label>() : nullptr;
    return label ? label->Text() : std::string();
  }
  void TapObject(Platform::GameObject* o) {
    ASSERT_NE(o, nullptr);
    Platform::Vec2 c = o->WorldRect().Center();
    engine->Input().PointerDown(c);
    engine->Input().PointerUp(c);
    engine->Frame();
  }
  void TypePrice(const std::string& text) {
    auto* field = Find("market_listing/Canvas/ListingWindow/Window/PriceField")
                      ->GetComponent<Platform::InputField>();
    field->SetText(text);
  }
  // Closes the popup shown with its close button.
  void Acknowledge() {
    ASSERT_TRUE(StepUntil([&] { return Active("popup/Canvas/Window/CloseButton"); }));
    Tap("popup/Canvas/Window/CloseButton");
    ASSERT_TRUE(StepUntil([&] { return !HasScene("popup"); }));
  }
  bool UntilPopup(const std::string& text) {
    return StepUntil([&] { return PopupShows(text); });
  }
  bool Interactable(const std::string& path) const {
    Platform::GameObject* o = Find(path);
    auto* b = o ? o->GetComponent<Platform::Button>() : nullptr;
    return b && b->Interactable();
  }
};

}  // namespace MarketTest
