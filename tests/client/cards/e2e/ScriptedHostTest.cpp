// What the reference server never does, shown with a small scripted HTTPS host on loopback: a
// picture download that stalls (the host accepts and never answers), and a card list that names
// one id twice.
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/client/cards/CardsTestSupport.h"
#include "tests/platform/net/TestHttpsServer.h"

using Corvel::Application::Manager::CardManager;
using Quivo::Core::Network::Image::NetworkImageManager;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace CardsTest {
namespace {

// Runs the card client against a loopback HTTPS host whose answers are fixed in SetUp, using a
// client clock that moves only when a test moves it. The base fixture comes up first, then the
// routes, the host, the settings that need its port, and last the client, which the engine polls
// as a pump. One test drives two downloads through a stall, and the other reads the card
// catalogue. TearDown takes the base fixture down before the client, because the pump calls that
// client in frames the engine runs.
class ScriptedHostTest : public CardsFixture {
 protected:
  void SetUp() override {
    CardsFixture::SetUp();
    // The handlers run after SetUp has returned, so each captures its own copy of these bytes.
    const std::string jpeg = [] {
      Bytes b = JpegBytes(120, 160);
      return std::string(b.begin(), b.end());
    }();
    host.Routes().Get("/stall/a.jpg",
                      [this, jpeg](const httplib::Request&, httplib::Response& res) {
                        host.Hold();
                        res.set_content(jpeg, "image/jpeg");
                      });
    host.Routes().Get("/ok/b.jpg", [jpeg](const httplib::Request&, httplib::Response& res) {
      res.set_content(jpeg, "image/jpeg");
    });
    // The repeated id has another card between its two entries, and the display names tell which
    // entry a lookup found.
    host.Routes().Get("/api/cards", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"status":"OK","message":"","data":[
        {"id":"c1","display_name":"first","asset_bundle_path":"f/1.jpg"},
        {"id":"c2","display_name":"other","asset_bundle_path":"f/2.jpg"},
        {"id":"c1","display_name":"second","asset_bundle_path":"f/3.jpg"}]})",
                      "application/json");
    });
    host.Start();
    Platform::Settings::Set("image_host", "127.0.0.1:" + std::to_string(host.Port()));
    Platform::Settings::Set("api_base", host.Url("/api/"));
    Platform::HttpClientOptions options;
    options.caFile = host.CaFile();
    options.stallTimeout = 5000ms;
    // The lambda copies the shared pointer, not the time, so a later change to *now is what the
    // client reads.
    options.clock = [now = now] { return *now; };
    client = std::make_unique<Platform::HttpClient>(options);
    Corvel::Scripts::Controller::Core::ApiHttpClient::Use(client.get());
    engine->AddPump([this] { client->Poll(2ms); });
  }
  void TearDown() override {
    CardsFixture::TearDown();
    client.reset();
    host.Stop();
    Platform::Settings::Set("api_base", "");
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(host.Port()); }

  NetTest::TestHttpsServer host;
  std::shared_ptr<std::chrono::steady_clock::time_point> now =
      std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  std::unique_ptr<Platform::HttpClient> client;
};

TEST_F(ScriptedHostTest, AStalledDownloadEndsFailedAfterTheStallTimeOutAndTheNextOneThenStarts) {
  const fs::path stalledPath = cacheDir / "a.jpg";
  auto stalled = NetworkImageManager::Download(Host() + "/stall/a.jpg", stalledPath.string());
  auto next = NetworkImageManager::Download(Host() + "/ok/b.jpg", (cacheDir / "b.jpg").string());
  ASSERT_TRUE(StepUntil([&] { return host.Received().size() == 1; }));
  // The client's clock stands still here, so these frames add nothing towards the stall time-out.
  Steps(60);
  // The second request waits for the first to end.
  EXPECT_EQ(host.Received().size(), 1u);
  EXPECT_EQ(next->Progress(), 0);
  *now += 4999ms;
  // 4999 ms without data is still below the 5000 ms limit; the 2 ms added next make it 5001.
  Steps(5);
  EXPECT_FALSE(stalled->IsDone());

  *now += 2ms;
  ASSERT_TRUE(StepUntil([&] { return stalled->IsDone(); }, 20));
  // Progress reaches 100 on failure too, so only the null image tells this end from a success.
  EXPECT_EQ(stalled->Progress(), 100);
  EXPECT_EQ(stalled->ImageInstance(), nullptr);
  EXPECT_FALSE(fs::exists(stalledPath));
  EXPECT_TRUE(Logged(Platform::LogKind::Error, "no data from the server for 5000 ms"));

  ASSERT_TRUE(StepUntil([&] { return next->IsDone(); }));
  ASSERT_TRUE(next->ImageInstance());
  EXPECT_EQ(next->ImageInstance()->Width(), 120);
  // Two requests in all: the stalled one was not sent again before the next began.
  ASSERT_EQ(host.Received().size(), 2u);
  EXPECT_EQ(host.Received()[1].target, "/ok/b.jpg");
}

TEST_F(ScriptedHostTest, WithTwoCardsOfOneIdGetCardReturnsTheEarlierInTheServersOrder) {
  CardManager& catalogue = CardManager::Instance();
  ASSERT_TRUE(StepUntil([&] { return catalogue.IsCardUpdated(); }));
  // The list keeps both entries with the same id; the choice between them is made in GetCard.
  ASSERT_EQ(catalogue.CardList()->size(), 3u);
  ASSERT_TRUE(catalogue.GetCard("c1"));
  EXPECT_EQ(catalogue.GetCard("c1")->DisplayName(), "first");
  EXPECT_EQ(catalogue.GetCard("c2")->DisplayName(), "other");
}

}  // namespace
}  // namespace CardsTest
