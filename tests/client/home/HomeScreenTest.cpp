// The home screen against the reference server: the login bonus notice on the first visit of the
// server's day, the reload that its close button starts, and the timeline rows. A small HTTPS
// stand-in (with the reference server's own certificate) plays a server whose bonus answer cannot
// be read, or never comes: the real server cannot be made to do either.
#include <condition_variable>
#include <mutex>

#include "client/home/HomeInitializer.h"
#include "tests/client/overlay/MainScreensTestSupport.h"

using Corvel::Application::HomeInitializer;
using Corvel::Scripts::Data::Definition::LoadableSceneOption;

namespace {

// Loads the home scene and steps frames until its rows or a popup show the outcome. Home settles
// the login bonus first, by an answer, a refusal or the time-out, and then asks for the timeline,
// so a filled timeline also tells that the bonus step is over. Closing a bonus notice loads home
// anew, which asks for the bonus again. StandInServer takes the place of the API host through the
// api_base setting, which is set before home is loaded.
constexpr const char* kBonus = "[ログインボーナス]\n10コルベルコインを手に入れました！";

class HomeScreenTest : public MainScreensTest::MainScreensTest {
 protected:
  void SetUp() override {
    MainScreensTest::SetUp();
    engine->LoadScene("loading", Platform::LoadSceneMode::Replace);
    engine->Frame();
  }
  void TearDown() override {
    HomeInitializer::SetClockForTests(nullptr);
    MainScreensTest::TearDown();
  }
  HomeInitializer* Home() const { return engine->FindComponent<HomeInitializer>(); }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < 5; ++i) {
      std::string row = "home/Canvas/Timeline/Row" + std::to_string(i);
      rows.push_back(Active(row) ? TextOf(row + "/Text") : "(hidden)");
    }
    return rows;
  }
  bool TimelineFilled() const { return Home() && Home()->HasShownTimeline(); }
  // Closes popups until none is left, counting the bonus notices among them.
  int CloseBonusNotices() {
    int notices = 0;
    for (int i = 0; i < 4; ++i) {
      if (!StepUntil([&] { return PopupShows(kBonus); }, 300)) break;
      ++notices;
      Tap("popup/Canvas/Window/CloseButton");
      StepUntil([&] { return !HasScene("popup") && OverlayReady(LoadableSceneOption::Home); }, 600);
    }
    return notices;
  }
};

TEST_F(HomeScreenTest, TheFirstVisitOfTheDayShowsTheBonusOnceAndItsCloseReloadsHome) {
  SignedInAndPrepared();
  Open(LoadableSceneOption::Home);
  // The weak handle turns null when this home is destroyed, which is how the wait below tells a
  // real reload from a popup that merely closed.
  Platform::Weak<HomeInitializer> first(Home());
  ASSERT_TRUE(StepUntil([&] { return PopupShows(kBonus); }));
  EXPECT_EQ(Corvel::Application::Manager::PopupManager::Instance()->QueuedCount(), 0u);
  Tap("popup/Canvas/Window/CloseButton");
  ASSERT_TRUE(StepUntil([&] { return !first.Get() && OverlayReady(LoadableSceneOption::Home); }));
  // The reloaded home asks again; the server has granted today's bonus already.
  ASSERT_TRUE(StepUntil([&] { return Home()->HasCheckedLoginBonus(); }));
  Step(60);
  EXPECT_FALSE(HasScene("popup"));
  EXPECT_EQ(ServerCallsReaching("/api/request/login_bonus", 2), 2);

  // The next day on the server's clock: the notice again.
  server.SetNow(server.Now() + std::chrono::hours(24));
  Open(LoadableSceneOption::Home);
  EXPECT_EQ(CloseBonusNotices(), 1);
  // Each day costs two calls, the first load and the reload after the notice, so two days make 4.
  EXPECT_EQ(ServerCallsReaching("/api/request/login_bonus", 4), 4);
}

TEST_F(HomeScreenTest, TheTimelineFillsTheRowsInServerOrderAndHidesTheRest) {
  SignedInAndPrepared();
  ClaimTodaysBonus();
  struct Case {
    int entries;
    std::vector<std::string> rows;
  } cases[] = {
      {0, {"(hidden)", "(hidden)", "(hidden)", "(hidden)", "(hidden)"}},
      {3, {"news 3", "news 2", "news 1", "(hidden)", "(hidden)"}},
      {4, {"news 7", "news 6", "news 5", "news 4", "news 3"}},  // seven lines on the server
  };
  for (const Case& c : cases) {
    AddTimeline(c.entries);
    Open(LoadableSceneOption::Home);
    // Until the answer is shown no row is drawn: never a column of bare bullets.
    ASSERT_TRUE(StepUntil([&] {
      if (!Home() || Home()->HasShownTimeline()) return Home() != nullptr;
      for (const std::string& row : Rows()) EXPECT_EQ(row, "(hidden)");
      return false;
    }));
    EXPECT_EQ(Rows(), c.rows) << c.entries;
  }
  EXPECT_FALSE(HasScene("popup"));
}

TEST_F(HomeScreenTest, TheTimelineIsAskedForOnlyAfterTheBonusAnswer) {
  SignedInAndPrepared();
  AddTimeline(1);
  Open(LoadableSceneOption::Home);
  ASSERT_TRUE(StepUntil([&] { return TimelineFilled(); }));
  // The server writes an access line just after answering, so the client may be first.
  std::vector<std::string> lines;
  auto logged = [&](const char* path) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(path) != std::string::npos; });
  };
  StepUntil([&] {
    lines = server.LogLines();
    return logged("/api/request/login_bonus") && logged("/api/timeline");
  });
  auto at = [&](const char* path) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const std::string& l) { return l.find(path) != std::string::npos; });
  };
  ASSERT_NE(at("/api/request/login_bonus"), lines.end());
  ASSERT_NE(at("/api/timeline"), lines.end());
  EXPECT_LT(at("/api/request/login_bonus"), at("/api/timeline"));
}

TEST_F(HomeScreenTest, ARefusedBonusRequestShowsNothingAndTheTimelineStillFills) {
  AddTimeline(2);
  Corvel::Domain::User::UserAccessToken::Generate();  // a token no account has: 401
  engine->LoadScene("home", Platform::LoadSceneMode::Replace);
  ASSERT_TRUE(StepUntil([&] { return HasScene("home") && TimelineFilled(); }));
  EXPECT_EQ(Rows()[0], "news 2");
  EXPECT_FALSE(HasScene("popup"));
  EXPECT_TRUE(Logged("login bonus: the request failed"));
}

TEST_F(HomeScreenTest, SignedOutNoBonusIsAskedForAndNoTokenIsMadeUp) {
  AddTimeline(1);
  engine->LoadScene("home", Platform::LoadSceneMode::Replace);
  ASSERT_TRUE(StepUntil([&] { return HasScene("home") && TimelineFilled(); }));
  EXPECT_EQ(Rows()[0], "news 1");
  EXPECT_FALSE(Corvel::Domain::User::UserAccessToken::Has());
  EXPECT_EQ(ServerCalls("/api/request/login_bonus"), 0);
}

// A stand-in API host on the reference server's certificate: its bonus answer is unreadable, or
// never comes, and its timeline has one line.
class StandInServer {
 public:
  enum class Bonus { Unreadable, Never };
  StandInServer(const std::filesystem::path& tls, Bonus bonus)
      : http((tls / "server-cert.pem").c_str(), (tls / "server-key.pem").c_str()) {
    http.Get("/api/request/login_bonus", [this, bonus](const httplib::Request&, httplib::Response& res) {
      if (bonus == Bonus::Never) {
        // Blocks this handler's thread until the destructor sets release. The predicate covers a
        // release that came before the wait began, and spurious wake-ups.
        std::unique_lock lock(mutex);
        released.wait(lock, [this] { return release; });
      }
      res.set_content("<html>maintenance</html>", "text/html");
    });
    http.Get("/api/timeline", [this](const httplib::Request&, httplib::Response& res) {
      ++timelineCalls;
      res.set_content(R"({"status": "OK", "message": "", "data": [{"message": "stand-in news"}]})",
                      "application/json");
    });
    // One request per connection, so no handler thread lingers on an idle connection when the
    // server is stopped.
    http.set_keep_alive_max_count(1);
    // Bound before the listening thread starts, so ApiBase has the chosen port as soon as the
    // constructor is done.
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
  }
  // The order matters: a handler held in the wait is freed first, then the server is stopped and
  // its thread joined. Without the release the join would wait on the blocked handler forever.
  ~StandInServer() {
    {
      std::lock_guard lock(mutex);
      release = true;
    }
    released.notify_all();
    http.stop();
    thread.join();
  }
  std::string ApiBase() const { return "https://127.0.0.1:" + std::to_string(port) + "/api/"; }

  std::atomic<int> timelineCalls{0};

 private:
  httplib::SSLServer http;
  int port = 0;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
};

TEST_F(HomeScreenTest, AnUnreadableBonusAnswerCountsAsNoBonusAndIsLogged) {
  Corvel::Domain::User::UserAccessToken::Generate();
  StandInServer standIn(server.DataDir() / "tls", StandInServer::Bonus::Unreadable);
  Platform::Settings::Set("api_base", standIn.ApiBase());
  engine->LoadScene("home", Platform::LoadSceneMode::Replace);
  ASSERT_TRUE(StepUntil([&] { return HasScene("home") && TimelineFilled(); }));
  EXPECT_EQ(Rows()[0], "stand-in news");
  EXPECT_FALSE(HasScene("popup"));
  EXPECT_TRUE(Logged("login bonus: the server's answer could not be read"));
}

TEST_F(HomeScreenTest, ABonusAnswerThatNeverComesEndsAfterTheTimeOut) {
  Corvel::Domain::User::UserAccessToken::Generate();
  StandInServer standIn(server.DataDir() / "tls", StandInServer::Bonus::Never);
  Platform::Settings::Set("api_base", standIn.ApiBase());
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  // The clock reads now by reference, so time moves only where the test adds to it; the frames
  // stepped in between take none.
  HomeInitializer::SetClockForTests([&] { return now; });
  engine->LoadScene("home", Platform::LoadSceneMode::Replace);
  Step(120);
  ASSERT_TRUE(HasScene("home"));
  EXPECT_FALSE(Home()->HasCheckedLoginBonus());
  EXPECT_EQ(standIn.timelineCalls.load(), 0) << "the timeline waits for the bonus";
  // One millisecond short of the limit the request still counts as open; the next addition reaches
  // the limit exactly, and that is enough to end the wait.
  now += HomeInitializer::LoginBonusTimeout - std::chrono::milliseconds(1);
  Step(5);
  EXPECT_FALSE(Home()->HasCheckedLoginBonus());
  now += std::chrono::milliseconds(1);
  ASSERT_TRUE(StepUntil([&] { return TimelineFilled(); }));
  EXPECT_TRUE(Home()->HasCheckedLoginBonus());
  EXPECT_EQ(Rows()[0], "stand-in news");
  EXPECT_FALSE(HasScene("popup"));
  EXPECT_TRUE(Logged("login bonus: no answer within 10 s"));
}

}  // namespace
