// The client, unchanged, against scripts/cluster: with the four flags the cluster prints it
// signs in through nginx (the page from one process, the form posted to another), downloads the
// pictures nginx serves, and comes back to home on its next start.
#include <gmock/gmock.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "server/TestServer.h"
#include "tests/support/AutomationProcess.h"
#include "tests/support/ClusterProcess.h"
#include "tests/support/JourneySteps.h"
#include "tests/support/TempDirectory.h"

namespace Corvel::Testing {
namespace {

using namespace Journey;
using nlohmann::json;

class ClientAgainstClusterTest : public testing::Test {
 protected:
  void SetUp() override {
    if (auto missing = ClusterProcess::Missing(); !missing.empty())
      GTEST_SKIP() << "cannot run a cluster here: " << missing;
    cluster = std::make_unique<ClusterProcess>(ClusterProcess::Options{3, {"--cards", "12"}});
  }
  std::unique_ptr<AutomationProcess> Launch() {
    return std::make_unique<AutomationProcess>(std::vector<std::string>{
        "--cache-dir", dir / "cache", "--api-base", cluster->ApiBase(), "--web-host",
        cluster->WebHost(), "--image-host", cluster->ImageHost(), "--ca-file",
        cluster->CaFile().string()});
  }
  static void Press(AutomationProcess& app) { Ok(app, {{"op", "press"}, {"x", 375}, {"y", 200}}); }
  // The first free draw made, as the tutorial records it in the preference file.
  void MarkFirstDrawMade() {
    std::filesystem::path file = std::filesystem::path(dir / "cache") / "Corvel.Corvel.sd.json";
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bom = "\xEF\xBB\xBF";
    ASSERT_EQ(text.str().rfind(bom, 0), 0u);
    json store = json::parse(text.str().substr(bom.size()));
    store["keys"].push_back("FirstGacha");
    store["values"].push_back("already");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bom << store.dump() << "\n";
  }

  TempDirectory dir{"cluster-journey"};
  std::unique_ptr<ClusterProcess> cluster;
};

TEST_F(ClientAgainstClusterTest, ANewUserSignsInDownloadsThePicturesAndComesBackToHome) {
  {
    auto app = Launch();
    Until(*app, "ref", "LoginPresenterContext.loginWindow");
    Tap(*app, "label", "ゲストではじめる");
    json urls = Ok(*app, {{"op", "browser"}})["urls"];
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(Server::TestServer::FollowSignInPageTrusting(cluster->CaFile(),
                                                          urls[0].get<std::string>()),
              "corvel://guest_authorized");
    Ok(*app, {{"op", "deeplink"}, {"url", "corvel://guest_authorized"}});
    Until(*app, "ref", "LoginPresenterContext.tapObject");
    Press(*app);
    Until(*app, "ref", "PreparationInitializer.modal");
    Tap(*app, "label", "ダウンロード");
    Until(*app, "path", "tutorial/Canvas");
    EXPECT_EQ(app->Quit(), 0);
  }
  MarkFirstDrawMade();
  auto app = Launch();
  Until(*app, "ref", "LoginPresenterContext.tapObject");
  Press(*app);
  Until(*app, "path", "home/Canvas");
  EXPECT_THAT(Scenes(*app), testing::ElementsAre("home", "OverlayMenu"));
  EXPECT_EQ(app->Quit(), 0);
}

}  // namespace
}  // namespace Corvel::Testing
