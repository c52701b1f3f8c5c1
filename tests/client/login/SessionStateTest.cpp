// The session state over the reference server: the calendar-day rule, the resume rule, the login
// check and the refresh of the user and the holdings.
#include "LoginTestSupport.h"
#include "client/api/ControllerError.h"
#include "client/api/GachaController.h"
#include "client/api/UserController.h"
#include "client/storage/LocalDateTimeText.h"
#include "client/storage/PlayerPrefConstKey.h"

using Corvel::Application::PlayerPrefConstKey;
using Corvel::Application::Manager::GameManager;
using Corvel::Data::JsonPrefs;
using Corvel::Domain::User::UserAccessToken;
using Platform::LocalDateTime;

namespace {

// Exercises the game manager's session rules on a loaded home scene by moving the local clock,
// rewriting the stored login date and sending pause and resume. Tests that need a known user call
// SignedInAndPrepared, which stores the current date as the login date, so the clock has to be set
// before it and moved after it. Results are read from the manager's user and holdings, the loaded
// scenes, the popup text and the log.
class SessionStateTest : public LoginTest::AppScreensTest {
 protected:
  void SetUp() override {
    // The base creates the engine, so it must run before the scene is loaded; `game` stays null
    // until the last step here.
    AppScreensTest::SetUp();
    engine->LoadScene("home", Platform::LoadSceneMode::Replace);
    engine->Frame();
    game = GameManager::Instance();
  }
  void SetToday(int year, int month, int day, int hour = 12) {
    Platform::LocalClock::Set(LocalDateTime::FromLocal(year, month, day, hour, 0, 0));
  }
  void StoreLoginDate(int year, int month, int day, int hour = 9) {
    JsonPrefs::SetString(PlayerPrefConstKey::LastLoginDate,
                         Corvel::Data::LocalDateTimeText::Format(
                             LocalDateTime::FromLocal(year, month, day, hour, 30, 0)));
  }
  // A guest signed in on the server, known to the session as after preparation.
  void SignedInAndPrepared() {
    // The order matters: the server must know the token before the user is requested, and the user
    // must have arrived before the session is marked as prepared. A failed assertion leaves only
    // this helper, not the calling test.
    SignInAsGuest(UserAccessToken::Generate());
    bool got = false;
    Corvel::Scripts::Controller::UserController::GetUserRequest(
        [&](std::shared_ptr<Corvel::Scripts::Data::Entity::IUser> u) {
          game->SetLoginUser(u);
          got = true;
        },
        {});
    ASSERT_TRUE(StepUntil([&] { return got; }));
    game->SetHasCompletedPreparation(true);
    GameManager::UpdateLogin();
  }
  void Resume() {
    // No frame runs between the two calls, so a resume by itself does not advance the engine's
    // clock.
    engine->SendPause(true);
    engine->SendPause(false);
  }

  GameManager* game = nullptr;
};

TEST_F(SessionStateTest, TheLoginDateCountsAsTodayOnlyOnTheSameCalendarDate) {
  struct Case {
    const char* what;
    int y, m, d;  // the stored login date; today is 2027-03-05
    bool changed;
  } cases[] = {
      {"same day, earlier hour", 2027, 3, 5, false},
      {"the day before", 2027, 3, 4, true},
      {"the 5th of the month before", 2027, 2, 5, true},
      {"the 5th of March a year before", 2026, 3, 5, true},
  };
  SetToday(2027, 3, 5);
  // The last two cases keep day 5 and change only the month or the year, so comparing day numbers
  // alone would wrongly report no change.
  for (const Case& c : cases) {
    StoreLoginDate(c.y, c.m, c.d);
    EXPECT_EQ(GameManager::CheckDateChanged(), c.changed) << c.what;
  }
  JsonPrefs::Remove(PlayerPrefConstKey::LastLoginDate);
  EXPECT_TRUE(GameManager::CheckDateChanged()) << "no login date stored";
  JsonPrefs::SetString(PlayerPrefConstKey::LastLoginDate, "not a date");
  // A missing date counts as changed, but an unreadable one throws, so callers have to handle the
  // two differently.
  EXPECT_THROW(GameManager::CheckDateChanged(), std::runtime_error);
}

TEST_F(SessionStateTest, UpdateLoginStoresNowAndSavesTheFile) {
  SetToday(2027, 3, 5, 23);
  GameManager::UpdateLogin();
  // Drops the values held in memory, so the read below succeeds only if UpdateLogin wrote the
  // file.
  JsonPrefs::Discard();
  auto stored = Corvel::Data::LocalDateTimeText::Parse(
      JsonPrefs::GetString(PlayerPrefConstKey::LastLoginDate, ""));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Day(), 5);
  EXPECT_EQ(stored->Hour(), 23);
}

TEST_F(SessionStateTest, AResumeOnTheSameDayVerifiesTheLoginAndRefreshesTheUser) {
  SetToday(2027, 3, 5, 10);
  SignedInAndPrepared();
  auto before = game->LoginUser();
  Step(60 * 60);  // an hour later, the same day
  Resume();
  // Compares object identity: a refresh installs a new user object even when its data is the same,
  // and the equal id shows it is still the same account.
  ASSERT_TRUE(StepUntil([&] { return game->LoginUser() != before; }));
  EXPECT_EQ(game->LoginUser()->Id(), before->Id());
  EXPECT_TRUE(game->HasCompletedPreparation());
  EXPECT_FALSE(HasScene("popup"));
  EXPECT_TRUE(OnlyScene("home"));
}

TEST_F(SessionStateTest, AResumeOnTheNextDayAnnouncesTheRestartAndLeadsToPreparation) {
  SetToday(2027, 3, 5, 23);
  SignedInAndPrepared();
  // Only an hour separates 23:00 from 0:00, so it is the calendar date that triggers the restart
  // and not the time elapsed.
  SetToday(2027, 3, 6, 0);
  Resume();
  // Checked before any frame runs: the flag is already cleared inside the resume call.
  EXPECT_FALSE(game->HasCompletedPreparation());
  ASSERT_TRUE(StepUntil([&] { return PopupShows("情報の更新のため再起動します。"); }));
  Tap("popup/Canvas/Window/CloseButton");
  EXPECT_TRUE(StepUntil([&] { return HasScene("preparation"); }, 10));
}

TEST_F(SessionStateTest, AnUnreadableLoginDateEndsTheResumeHandling) {
  SignedInAndPrepared();
  // Written after the sign-in helper, which would otherwise replace it with a valid date.
  JsonPrefs::SetString(PlayerPrefConstKey::LastLoginDate, "garbage");
  auto before = game->LoginUser();
  Resume();
  // Gives a popup or a refreshed user time to appear, so that their absence below means something.
  Step(60);
  EXPECT_FALSE(HasScene("popup"));
  EXPECT_EQ(game->LoginUser(), before);
  EXPECT_TRUE(Logged("the stored last login date cannot be read"));
}

TEST_F(SessionStateTest, TheLoginCheckLeadsToTheTitleWithoutATokenOrWhenTheServerSaysNo) {
  bool ran = false;
  // No token: the title screen, without asking the server.
  game->IsLoginCheck([&] { ran = true; });
  ASSERT_TRUE(StepUntil([&] { return HasScene("login"); }, 5));
  EXPECT_FALSE(ran);

  // Replaces the title screen left by the first half; otherwise the wait below would be satisfied
  // at once.
  engine->LoadScene("home", Platform::LoadSceneMode::Replace);
  engine->Frame();
  UserAccessToken::Generate();  // never signed in on the server
  game->IsLoginCheck([&] { ran = true; });
  ASSERT_TRUE(StepUntil([&] { return HasScene("login"); }));
  EXPECT_FALSE(ran);
}

TEST_F(SessionStateTest, TheGuardBeforePreparationHasCompletedShowsTheRestartPopup) {
  // A new fixture has not marked preparation as completed, which is the state this guard reacts
  // to.
  game->GamePreparation();
  EXPECT_TRUE(StepUntil([&] { return PopupShows("情報の更新のため再起動します。"); }));
}

TEST_F(SessionStateTest, TheRefreshKeepsTheHoldingsAndRunsTheCallbackOnceBothHaveArrived) {
  SignedInAndPrepared();
  EXPECT_TRUE(game->HoldingCardList().empty());
  bool drawn = false;
  // A holding made on the server; the refresh brings it.
  Corvel::Scripts::Controller::GachaController::Request(*game->LoginUser(), "coin", 1,
                                                        [&](auto) { drawn = true; }, {});
  ASSERT_TRUE(StepUntil([&] { return drawn; }));
  int called = 0;
  game->UpdateUserInfoRequest([&] { ++called; });
  ASSERT_TRUE(StepUntil([&] { return called > 0; }));
  // A second callback would arrive in these extra frames and raise the count above 1.
  Step(5);
  EXPECT_EQ(called, 1);
  auto first = game->HoldingCardList();
  auto second = game->HoldingCardList();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NE(&first, &second);
  EXPECT_EQ(first[0], second[0]);  // two lists, the same records
  EXPECT_EQ(game->LoginUser()->Coin(), 290);
}

TEST_F(SessionStateTest, AFailedHoldingsFetchShowsItsErrorAndLeadsToTheTitle) {
  SignedInAndPrepared();
  server.Stop();
  int called = 0;
  game->UpdateUserInfoRequest([&] { ++called; });
  // The holdings fetch shows the HTTP client's own error text, whose close button leads to the
  // title screen (the user request's failure may show the request layer's popup before it).
  const std::string generic =
      Corvel::Scripts::Controller::Core::ControllerError::DisconnectedServerMessage;
  std::vector<std::string> seen;
  // The number of popups is not fixed, so up to three are read and closed, ending early once the
  // title screen loads. Each tap is given ten frames to lead there before the next popup is
  // awaited.
  for (int i = 0; i < 3 && !HasScene("login"); ++i) {
    ASSERT_TRUE(StepUntil([&] { return HasScene("popup") && Active("popup/Canvas/Window"); }));
    seen.push_back(PopupText());
    Tap("popup/Canvas/Window/CloseButton");
    StepUntil([&] { return HasScene("login"); }, 10);
  }
  EXPECT_TRUE(HasScene("login"));
  // At least one popup must carry a text other than the generic message; their order does not
  // matter.
  EXPECT_THAT(seen, ::testing::Contains(::testing::Not(generic)));
  // With the holdings missing, the completion callback must not run.
  EXPECT_EQ(called, 0);
}

}  // namespace
