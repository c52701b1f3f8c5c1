#pragma once
// The client binary driven through its automation protocol against the reference server, from a
// fresh account: sign-in, preparation with its download, the tutorial. Objects are named by
// component field (ref) or by the text they show (label).
#include <gmock/gmock.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "server/TestServer.h"
#include "tests/support/AutomationProcess.h"
#include "tests/support/TempDirectory.h"

namespace GachaJourney {

using Corvel::Testing::AutomationProcess;
using Corvel::Testing::TempDirectory;
using nlohmann::json;

class GachaJourneyTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start(dir.Path() / "server", config); }
  void TearDown() override { server.Stop(); }

  std::unique_ptr<AutomationProcess> Launch() {
    return std::make_unique<AutomationProcess>(std::vector<std::string>{
        "--cache-dir", dir / "cache", "--api-base", server.ApiBase(), "--web-host",
        server.WebHost(), "--image-host", server.ImageHost(), "--ca-file",
        server.CaFile().string()});
  }
  static json Ok(AutomationProcess& app, json command) {
    json answer = app.Send(command);
    EXPECT_EQ(answer.value("ok", false), true) << command.dump() << " -> " << answer.dump();
    return answer;
  }
  // Steps until the object named by `key` ("ref"/"label"/"path") is active (or not). Headless
  // frames run far faster than pictures download: the bound is real time.
  static void Until(AutomationProcess& app, const char* key, const std::string& name,
                    bool active = true) {
    Ok(app, {{"op", "until"}, {key, name}, {"active", active}, {"timeout_s", 120},
             {"max_frames", 100000000}});
  }
  static bool Shown(AutomationProcess& app, const char* key, const std::string& name) {
    json got = app.Send({{"op", "get"}, {key, name}});
    return got.value("ok", false) && got.value("exists", true) && got.value("active", false);
  }
  static std::string Text(AutomationProcess& app, const char* key, const std::string& name) {
    json got = Ok(app, {{"op", "get"}, {key, name}});
    return got["text"].is_string() ? got["text"].get<std::string>() : std::string();
  }
  static std::vector<std::string> Scenes(AutomationProcess& app) {
    return Ok(app, {{"op", "scenes"}})["scenes"].get<std::vector<std::string>>();
  }
  static void Tap(AutomationProcess& app, const char* key, const std::string& name) {
    Ok(app, {{"op", "tap"}, {key, name}});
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
};

}  // namespace GachaJourney
