#pragma once
// The client binary driven through its automation protocol against the reference server, from a
// fresh account: sign-in, preparation with its download, the tutorial. Objects are named by
// component field (ref) or by the text they show (label).
#include <gmock/gmock.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "server/TestServer.h"
#include "tests/support/AutomationProcess.h"
#include "tests/support/JourneySteps.h"
#include "tests/support/TempDirectory.h"

namespace GachaJourney {

using Corvel::Testing::AutomationProcess;
using Corvel::Testing::TempDirectory;
using nlohmann::json;
using namespace Corvel::Testing::Journey;

// The reveal states a draw of cards of these rarities (counted from 0, in the server's order)
// plays: "StartAnim", the first card's state, then each later card's, four-star and other cards
// each alternating "...2", "...1" on their own counter.
inline std::vector<std::string> ExpectedReveal(const std::vector<int>& rarities) {
  std::vector<std::string> states{"StartAnim"};
  int rare = 0, normal = 0;
  for (std::size_t i = 0; i < rarities.size(); ++i) {
    const bool top = rarities[i] > 2;
    if (i == 0) {
      states.push_back(top ? "RareAnim" : "NormalAnim");
    } else if (top) {
      states.push_back(++rare % 2 ? "RareResult2" : "RareResult1");
    } else {
      states.push_back(++normal % 2 ? "NormalResult2" : "NormalResult1");
    }
  }
  return states;
}

class GachaJourneyTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start(dir.Path() / "server", config); }
  void TearDown() override { server.Stop(); }

  std::unique_ptr<AutomationProcess> Launch() {
    return Corvel::Testing::Journey::Launch(server, dir.Path() / "cache");
  }
  // The log lines since the last call that contain `part`.
  static std::vector<std::string> LogLines(AutomationProcess& app, const std::string& part) {
    std::vector<std::string> out;
    const json answer = Ok(app, {{"op", "log"}});
    for (const auto& line : answer["lines"]) {
      const std::string text = line.get<std::string>();
      if (text.find(part) != std::string::npos) out.push_back(text);
    }
    return out;
  }
  int ServerCalls(const std::string& part) const {
    int n = 0;
    for (const std::string& line : server.LogLines()) n += line.find(part) != std::string::npos;
    return n;
  }

  // A new guest from the title screen through preparation's download to the tutorial.
  void SignUpToTutorial(AutomationProcess& app) {
    Until(app, "ref", "LoginPresenterContext.loginWindow");
    Tap(app, "label", "ゲストではじめる");
    json urls = Ok(app, {{"op", "browser"}})["urls"];
    ASSERT_EQ(urls.size(), 1u);
    const std::string url = urls[0].get<std::string>();
    token = url.substr(url.find("access_token=") + 13);
    Ok(app, {{"op", "deeplink"}, {"url", server.FollowSignInPage(url)}});
    Until(app, "ref", "LoginPresenterContext.tapObject");
    Ok(app, {{"op", "press"}, {"x", 375}, {"y", 300}});
    Until(app, "ref", "PreparationInitializer.modal");
    Tap(app, "label", "ダウンロード");
    Until(app, "ref", "TutorialInitializer.t1");
  }
  // The first free draw marked as made in the preference file, as the tutorial records it, so the
  // next start goes to home.
  void MarkFirstDrawMade() {
    std::filesystem::path file = dir.Path() / "cache" / "Corvel.Corvel.sd.json";
    json store = SavedPrefs();
    store["keys"].push_back("FirstGacha");
    store["values"].push_back("already");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << "\xEF\xBB\xBF" << store.dump() << "\n";
  }
  // From the title screen of a signed-in user through home to the gacha screen, ready to buy.
  // Home grants the day's login bonus on the account's first visit: its popup is waited for and
  // closed, so the balance does not change behind the test. `beforeGacha` runs then,
  // before the gacha screen opens and reads the user.
  void OpenGachaFromTitle(AutomationProcess& app, const std::function<void()>& beforeGacha = {}) {
    Until(app, "ref", "LoginPresenterContext.tapObject");
    Ok(app, {{"op", "press"}, {"x", 375}, {"y", 300}});
    Until(app, "label", "ガチャ");
    if (!bonusTaken) {
      // The account's first home screen of the day grants the bonus and says so; closing the
      // popup loads home again, whose guard refreshes the user record. The gacha screen's header
      // shows the record as it stands when the screen opens, so that refresh must be in first.
      const int refreshes = ServerCalls("/api/user?");
      AcknowledgePopup(app, "[ログインボーナス]\n10コルベルコインを手に入れました！");
      bonusTaken = true;
      Ok(app, {{"op", "step"}, {"frames", 30}});
      Until(app, "path", "loading/Canvas", false);
      Until(app, "label", "ガチャ");
      for (int i = 0; i < 4000 && ServerCalls("/api/user?") == refreshes; ++i) {
        Ok(app, {{"op", "step"}, {"frames", 2}});
      }
      Ok(app, {{"op", "step"}, {"frames", 10}});
    }
    if (beforeGacha) beforeGacha();
    auto open = [&] {
      // The gacha screen's guard refreshes the user record the pack buttons check.
      const int userRequests = ServerCalls("/api/user?");
      Tap(app, "label", "ガチャ");
      Until(app, "ref", "GachaInitializer.gacha1Window");
      Until(app, "label", "1枚引く");
      for (int i = 0; i < 4000 && ServerCalls("/api/user?") == userRequests; ++i) {
        Ok(app, {{"op", "step"}, {"frames", 2}});
      }
      Ok(app, {{"op", "step"}, {"frames", 10}});
    };
    open();
    // The header shows the user record as it stood when the screen opened: a refresh still on
    // its way then (home's, after the bonus, on a busy machine) shows at the next opening.
    for (int attempt = 0; attempt < 5; ++attempt) {
      json header = app.Send({{"op", "get"}, {"ref", "OverlayMenuContext.coinText"}});
      if (header.value("text", std::string()) == std::to_string(ServerCoins())) break;
      Tap(app, "label", "ホーム");
      Until(app, "path", "loading/Canvas", false);
      Until(app, "path", "home/Canvas");
      Until(app, "label", "ガチャ");
      open();
    }
  }
  // A new account (the tutorial skipped, so it holds nothing; 300 coins and the day's bonus) on
  // the gacha screen, its header showing the server's balance.
  std::unique_ptr<AutomationProcess> SignUpToGacha(const std::function<void()>& beforeGacha = {}) {
    auto app = Launch();
    SignUpToTutorial(*app);
    EXPECT_EQ(app->Quit(), 0);
    MarkFirstDrawMade();
    app = Launch();
    OpenGachaFromTitle(*app, beforeGacha);
    return app;
  }
  // Steps until the header shows this balance.
  static void UntilHeader(AutomationProcess& app, std::int64_t coins) {
    Ok(app, {{"op", "until"},
             {"ref", "OverlayMenuContext.coinText"},
             {"text", std::to_string(coins)},
             {"timeout_s", 60},
             {"max_frames", 100000000}});
  }
  // Steps until the popup shows `message`, then closes it.
  void AcknowledgePopup(AutomationProcess& app, const std::string& message) {
    Until(app, "label", message);
    Tap(app, "label", "閉じる");
    Until(app, "label", message, false);
  }
  // Taps option n (1, 2, ...) of the open confirm dialog, once it shows `label` there.
  static void ChooseOption(AutomationProcess& app, int n, const std::string& label) {
    Until(app, "label", label);
    Tap(app, "path", "confirm/Canvas/Window/Options/Option" + std::to_string(n) + "/Button");
  }
  static std::string ServerFailedMessage() {
    return "サーバーとの通信に失敗しました。\n再度時間をおいて試してください。";
  }
  // The sandbox store's state (and, with `next`/`init`, how it answers next).
  static json Store(AutomationProcess& app, json settings = json::object()) {
    settings["op"] = "store";
    return Ok(app, settings);
  }

  // Reveals every card of the result screen with start and next, and returns the reveal states
  // played, in order, as the log reports them.
  std::vector<std::string> RevealAll(AutomationProcess& app) {
    LogLines(app, "");
    Until(app, "ref", "GachaResultInitializer.startButton");
    Tap(app, "ref", "GachaResultInitializer.startButton");
    while (!Shown(app, "ref", "GachaResultInitializer.resultView")) {
      Until(app, "ref", "GachaResultInitializer.nextButton");
      Tap(app, "ref", "GachaResultInitializer.nextButton");
    }
    std::vector<std::string> states;
    for (const std::string& line : LogLines(app, "gacha result: plays ")) {
      states.push_back(line.substr(line.find("plays ") + 6));
    }
    return states;
  }
  // The account's balance and holdings as the server keeps them.
  std::int64_t ServerCoins() { return server.Store().OwnUser(token)["coin"].get<std::int64_t>(); }
  // The rarities of the account's newest `count` holdings, oldest first: the cards of its last
  // draw in the order the server drew them.
  std::vector<int> LastDrawRarities(std::size_t count) {
    json holdings = ServerHoldings();
    std::vector<std::pair<long long, int>> byId;
    for (const auto& h : holdings) {
      byId.emplace_back(std::stoll(h["id"].get<std::string>()), h["card"]["rarity"].get<int>());
    }
    std::sort(byId.begin(), byId.end());
    std::vector<int> rarities;
    for (std::size_t i = byId.size() > count ? byId.size() - count : 0; i < byId.size(); ++i) {
      rarities.push_back(byId[i].second);
    }
    return rarities;
  }
  json ServerHoldings() {
    const std::string id = server.Store().OwnUser(token)["id"].get<std::string>();
    httplib::SSLClient client("127.0.0.1", server.Port());
    client.set_ca_cert_path(server.CaFile().c_str());
    auto answer = client.Get("/api/user/" + id + "/holding_cards");
    EXPECT_TRUE(answer && answer->status == 200);
    return answer ? json::parse(answer->body)["data"] : json::array();
  }
  // The preference file as the app left it on disk.
  json SavedPrefs() const {
    std::ifstream in(dir.Path() / "cache" / "Corvel.Corvel.sd.json", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text = text.substr(3);
    return json::parse(text);
  }
  std::string SavedValue(const std::string& key) const {
    json prefs = SavedPrefs();
    for (std::size_t i = 0; i < prefs["keys"].size(); ++i) {
      if (prefs["keys"][i] == key) return prefs["values"][i].get<std::string>();
    }
    return "<absent>";
  }

  TempDirectory dir{"gacha-journey"};
  Corvel::Server::TestServer::Config config;
  Corvel::Server::TestServer server;
  std::string token;
  bool bonusTaken = false;
};

}  // namespace GachaJourney
