// The main screens driven through the client binary's automation protocol against the reference
// server: after preparation the user is on "home" with the overlay, and the footer leads to every
// main screen. Objects are named by component field (ref) or by the text they show (label).
#include <gmock/gmock.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "server/Refusal.h"
#include "server/TestServer.h"
#include "tests/support/AutomationProcess.h"
#include "tests/support/JourneySteps.h"
#include "tests/support/TempDirectory.h"

using Corvel::Testing::AutomationProcess;
using Corvel::Testing::TempDirectory;
using nlohmann::json;
using namespace Corvel::Testing::Journey;

namespace {

class MainScreensJourneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Start(dir.Path() / "server", config);
    // The app's screens, with minimal stand-ins for the main screens it has none of yet.
    std::filesystem::copy(std::string(CORVEL_SOURCE_DIR) + "/screens", dir.Path() / "screens",
                          std::filesystem::copy_options::recursive);
    for (const char* name : {"collections", "market", "gacha", "menu"}) {
      std::filesystem::path file = dir.Path() / "screens" / (std::string(name) + ".json");
      if (std::filesystem::exists(file)) continue;
      std::ofstream(file) << R"({"objects": [{"name": "Canvas", "rect": {"stretch": true}}]})";
    }
  }
  void TearDown() override { server.Stop(); }

  std::unique_ptr<AutomationProcess> Launch() {
    return Corvel::Testing::Journey::Launch(server, dir.Path() / "cache",
                                            {"--screens", dir / "screens"});
  }

  // Steps until exactly `screen` and the overlay are loaded.
  static bool UntilMainScreen(AutomationProcess& app, const std::string& screen) {
    for (int i = 0; i < 20000; ++i) {
      auto scenes = Scenes(app);
      if (scenes.size() == 2 && scenes[0] == screen && scenes[1] == "OverlayMenu") return true;
      Ok(app, {{"op", "step"}, {"frames", 2}});
    }
    return false;
  }

  // The first run signs in as a guest and ends on the tutorial; the tutorial's draw is recorded
  // as made (`draws` more are made at the server, as the gacha screen would make them), and the
  // second run goes through preparation (with the picture download) to home.
  std::unique_ptr<AutomationProcess> SignedInOnHome(bool draws = false) {
    {
      auto app = Launch();
      Until(*app, "ref", "LoginPresenterContext.loginWindow");
      Ok(*app, {{"op", "tap"}, {"label", "ゲストではじめる"}});
      json urls = Ok(*app, {{"op", "browser"}})["urls"];
      const std::string url = urls.back().get<std::string>();
      token = url.substr(url.find("access_token=") + 13);
      Ok(*app, {{"op", "deeplink"}, {"url", server.FollowSignInPage(url)}});
      Until(*app, "ref", "LoginPresenterContext.tapObject");
      app->Quit();
    }
    MarkFirstDrawMade();
    if (draws) {
      Api("gacha?access_token=" + token + "&series_id=coin&count=10");
      // The rare packs are bought at the store: drawn here without a purchase.
      server.Store().Draw(token, "rare", "7");
      server.Store().Draw(token, "rare", "7");
    }
    auto app = Launch();
    Until(*app, "ref", "LoginPresenterContext.tapObject");
    Ok(*app, {{"op", "press"}, {"x", 375}, {"y", 200}});
    Until(*app, "ref", "PreparationInitializer.modal");
    Ok(*app, {{"op", "tap"}, {"label", "ダウンロード"}});
    EXPECT_TRUE(UntilMainScreen(*app, "home"));
    return app;
  }
  json Api(const std::string& pathAndQuery) {
    httplib::SSLClient http("127.0.0.1", server.Port());
    http.set_ca_cert_path(server.CaFile().c_str());
    auto answer = http.Get("/api/" + pathAndQuery);
    EXPECT_TRUE(answer && answer->status == 200) << pathAndQuery;
    return answer ? json::parse(answer->body) : json();
  }
  // The user's holdings as the server lists them, ordered by rarity (highest first, then card
  // id as text) or by acquisition (the updated_at text, descending); stable.
  std::vector<std::string> ExpectedOrder(const std::string& userId, bool byRarity) {
    std::map<std::string, int> rarity;
    for (const auto& card : server.Store().Cards()) rarity[card.id] = card.rarity;
    std::vector<std::pair<std::string, std::string>> holdings;  // card id, updated_at
    const json answer = Api("user/" + userId + "/holding_cards");
    for (const json& h : answer["data"]) {
      holdings.emplace_back(h["card_id"].get<std::string>(), h["updated_at"].get<std::string>());
    }
    std::stable_sort(holdings.begin(), holdings.end(), [&](const auto& a, const auto& b) {
      if (!byRarity) return a.second > b.second;
      if (rarity[a.first] != rarity[b.first]) return rarity[a.first] > rarity[b.first];
      return a.first < b.first;
    });
    std::vector<std::string> ids;
    for (const auto& h : holdings) ids.push_back(h.first);
    return ids;
  }
  static std::vector<std::string> Children(AutomationProcess& app, const std::string& ref,
                                           const std::string& prefix) {
    std::vector<std::string> ids;
    const json got = Ok(app, {{"op", "get"}, {"ref", ref}});
    for (const json& name : got["children"]) {
      std::string n = name.get<std::string>();
      if (n.rfind(prefix, 0) == 0) ids.push_back(n.substr(prefix.size()));
    }
    return ids;
  }
  static bool Shows(AutomationProcess& app, const std::string& label) {
    return app.Send({{"op", "get"}, {"label", label}}).value("ok", false);
  }
  void CloseBonus(AutomationProcess& app) {
    Until(app, "label", kBonus);
    Ok(app, {{"op", "tap"}, {"label", "閉じる"}});
    Until(app, "label", kBonus, false);
    EXPECT_TRUE(UntilMainScreen(app, "home"));
  }

  static constexpr const char* kBonus = "[ログインボーナス]\n10コルベルコインを手に入れました！";

  void MarkFirstDrawMade() {
    std::filesystem::path file = dir.Path() / "cache" / "Corvel.Corvel.sd.json";
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bom = "\xEF\xBB\xBF";
    json store = json::parse(ss.str().substr(bom.size()));
    store["keys"].push_back("FirstGacha");
    store["values"].push_back("already");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bom << store.dump() << "\n";
  }

  int ServerCalls(const std::string& path) const {
    int n = 0;
    for (const std::string& line : server.LogLines()) n += line.find(path) != std::string::npos;
    return n;
  }

  TempDirectory dir{"main-journey"};
  Corvel::Server::TestServer::Config config;
  Corvel::Server::TestServer server;
  std::string token;
};

TEST_F(MainScreensJourneyTest, AfterPreparationHomeHasTheOverlayAndTheFooterReachesEachScreen) {
  auto app = SignedInOnHome();
  Until(*app, "ref", "OverlayMenuContext.userNameText");
  EXPECT_THAT(Ok(*app, {{"op", "get"}, {"ref", "OverlayMenuContext.coinText"}})["text"],
              ::testing::MatchesRegex("[0-9]+"));
  for (const char* label : {"ホーム", "コレクション", "マーケット", "ガチャ", "メニュー"}) {
    EXPECT_EQ(Ok(*app, {{"op", "get"}, {"label", label}})["exists"], true) << label;
  }
  struct Step {
    const char* label;
    const char* screen;
  } steps[] = {{"コレクション", "collections"},
               {"マーケット", "market"},
               {"ガチャ", "gacha"},
               {"ホーム", "home"},
               {"ホーム", "home"}};
  // The account's first home screen of the day grants the bonus; its popup lies over the footer
  // and, when closed, loads home again. It may arrive after the first check below would look.
  CloseBonus(*app);
  for (const Step& s : steps) {
    // Any other popup is closed first: it would lie over the footer.
    while (app->Send({{"op", "get"}, {"label", "閉じる"}}).value("ok", false)) {
      Ok(*app, {{"op", "tap"}, {"label", "閉じる"}});
      Ok(*app, {{"op", "step"}, {"frames", 30}});
    }
    Ok(*app, {{"op", "tap"}, {"label", s.label}});
    EXPECT_TRUE(UntilMainScreen(*app, s.screen)) << s.label;
  }
  EXPECT_EQ(app->Quit(), 0);
}

TEST_F(MainScreensJourneyTest, HomeShowsTheBonusOncePerServerDayTheTimelineAndTheBestCards) {
  auto app = SignedInOnHome(true);
  CloseBonus(*app);
  // The reloaded home asks again and the server says no: no second notice.
  for (int i = 0; i < 200 && ServerCalls("/api/request/login_bonus") < 2; ++i) {
    Ok(*app, {{"op", "step"}, {"frames", 5}});
  }
  Ok(*app, {{"op", "step"}, {"frames", 30}});
  EXPECT_EQ(ServerCalls("/api/request/login_bonus"), 2);
  EXPECT_FALSE(Shows(*app, kBonus));

  // The timeline rows show the server's newest lines, in its order.
  json lines = Api("timeline")["data"];
  ASSERT_GE(lines.size(), 1u) << "the draws made three- and four-star lines";
  for (std::size_t i = 0; i < std::min<std::size_t>(5, lines.size()); ++i) {
    Until(*app, "label", lines[i]["message"].get<std::string>());
  }

  // The carousel: the ten rarest holdings in order, scaled by their distance from the middle
  // of the screen once the strip has been swiped.
  const std::string userId = Api("user?access_token=" + token)["data"]["id"].get<std::string>();
  std::vector<std::string> best = ExpectedOrder(userId, true);
  best.resize(std::min<std::size_t>(best.size(), 10));
  Until(*app, "ref",
        "HomeCardPresenter.cardObjectTransformList[" + std::to_string(best.size() - 1) + "]");
  EXPECT_EQ(Children(*app, "HomeCardPresenter.container", "Card_"), best);
  Ok(*app, {{"op", "drag"}, {"x", 600}, {"y", 430}, {"to_x", 200}, {"to_y", 430}, {"frames", 20}});
  Ok(*app, {{"op", "step"}, {"frames", 120}});
  int shrunk = 0;
  for (std::size_t i = 0; i < best.size(); ++i) {
    json card =
        Ok(*app, {{"op", "get"},
                  {"ref", "HomeCardPresenter.cardObjectTransformList[" + std::to_string(i) + "]"}});
    const double scale =
        card["scale"].is_array() ? card["scale"][0].get<double>() : card["scale"].get<double>();
    const double w = card["rect"][2].get<double>();
    const double centre = card["rect"][0].get<double>() + w / 2;
    const double distance = std::abs(centre - 375);
    const double expected = distance >= 1700 ? 0 : 0.3 * (1700 - distance) / 500;
    EXPECT_NEAR(scale, expected, 0.01) << i << " at " << centre;
    shrunk += scale < 1.0;
  }
  EXPECT_GT(shrunk, 0) << "the swipe moved the strip and rescaled it";

  // The next day on the server's clock, the next visit of home brings the notice again.
  server.SetNow(server.Now() + std::chrono::hours(24));
  Ok(*app, {{"op", "tap"}, {"label", "ホーム"}});
  CloseBonus(*app);
  EXPECT_EQ(app->Quit(), 0);
}

TEST_F(MainScreensJourneyTest, TheCollectionListsBothOrdersAndTurnsACardOver) {
  auto app = SignedInOnHome(true);
  CloseBonus(*app);
  const std::string userId = Api("user?access_token=" + token)["data"]["id"].get<std::string>();
  const std::vector<std::string> byRarity = ExpectedOrder(userId, true);
  const std::vector<std::string> byAcquisition = ExpectedOrder(userId, false);
  Ok(*app, {{"op", "tap"}, {"label", "コレクション"}});
  ASSERT_TRUE(UntilMainScreen(*app, "collections"));
  Until(*app, "ref", "CollectionsInitializer.container");
  for (int i = 0;
       i < 2000 &&
       Children(*app, "CollectionsInitializer.container", "CardItem_").size() < byRarity.size();
       ++i) {
    Ok(*app, {{"op", "step"}, {"frames", 2}});
  }
  EXPECT_EQ(Children(*app, "CollectionsInitializer.container", "CardItem_"), byRarity);
  Ok(*app, {{"op", "tap"}, {"label", "入手順"}});
  Ok(*app, {{"op", "step"}, {"frames", 2}});
  EXPECT_EQ(Children(*app, "CollectionsInitializer.container", "CardItem_"), byAcquisition);
  Ok(*app, {{"op", "tap"}, {"label", "レア度順"}});
  Ok(*app, {{"op", "step"}, {"frames", 2}});
  EXPECT_EQ(Children(*app, "CollectionsInitializer.container", "CardItem_"), byRarity);

  Ok(*app, {{"op", "tap"}, {"path", "collections/Canvas/Grid/Content/CardItem_" + byRarity[0]}});
  Until(*app, "label", "カードをタップで裏面を表示");
  Ok(*app, {{"op", "tap"}, {"ref", "CollectionsInitializer.modal"}});
  Until(*app, "label", "カードをタップで表面を表示");
  Ok(*app, {{"op", "tap"}, {"ref", "CollectionsInitializer.modal"}});
  Until(*app, "label", "カードをタップで裏面を表示");
  Ok(*app, {{"op", "tap"}, {"label", "閉じる"}});
  Until(*app, "ref", "CollectionsInitializer.modal", false);
  EXPECT_EQ(app->Quit(), 0);
}

TEST_F(MainScreensJourneyTest, AFailedHoldingsFetchLeadsToTheTitleAfterThePopup) {
  auto app = SignedInOnHome();
  CloseBonus(*app);
  server.SetCheckpoint([](std::string_view step) {
    if (step == "holdings: listing") throw Corvel::Server::Refusal(500, "holdings unavailable");
  });
  Ok(*app, {{"op", "tap"}, {"label", "コレクション"}});
  // Both holdings requests of the screen change fail (the session's refresh shows the request
  // layer's popup); each popup's close button is pressed in turn, and the screen's own fetch's
  // popup, with the HTTP status line, leads to the title screen.
  bool title = false;
  bool errorShown = false;
  for (int i = 0; i < 3000 && !title; ++i) {
    auto scenes = Scenes(*app);
    title = std::find(scenes.begin(), scenes.end(), "login") != scenes.end();
    errorShown = errorShown || Shows(*app, "HTTP/1.1 500 Internal Server Error");
    if (!title && scenes.back() == "popup" && Shows(*app, "閉じる")) {
      Ok(*app, {{"op", "tap"}, {"label", "閉じる"}});
    }
    Ok(*app, {{"op", "step"}, {"frames", 2}});
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(errorShown) << "the fetch's own popup shows the HTTP client's error text";
  EXPECT_EQ(app->Quit(), 0);
}

}  // namespace
