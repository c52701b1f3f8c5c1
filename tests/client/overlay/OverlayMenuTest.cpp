// The overlay over the main screens against the reference server: the header's texts, the
// current-screen marks, and each footer button's way to its screen.
#include "client/api/records/JsonDecoder.h"
#include "client/api/records/User.h"
#include "client/overlay/OmCoinPresenter.h"
#include "client/overlay/OmUserNamePresenter.h"
#include "client/overlay/OverlayMenuInitializer.h"
#include "client/overlay/OverlayMenuPresenterInitializer.h"
#include "tests/client/overlay/MainScreensTestSupport.h"

using Corvel::Application::OverlayMenuInitializer;
using Corvel::Application::Context::OverlayMenuContext;
using Corvel::Application::Manager::GameManager;
using Corvel::Presentation::Presenter::OverlayMenu::OmCoinPresenter;
using Corvel::Presentation::Presenter::OverlayMenu::OmUserNamePresenter;
using Corvel::Scripts::Data::Definition::LoadableSceneOption;

namespace {

// The tests sign in, take the day's bonus and open Home, then read the header or tap the footer.
// Two leave that path on purpose: one drives the text presenters directly, the other opens Home
// without preparation.
class OverlayMenuTest : public MainScreensTest::MainScreensTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, because it prepares the screen files and starts the engine that
    // the next lines use.
    MainScreensTest::SetUp();
    engine->LoadScene("loading", Platform::LoadSceneMode::Replace);
    engine->Frame();
  }

  // The buttons in footer order, each with the screen it marks.
  struct FooterButton {
    const char* scene;
    // A getter is kept instead of a button, because loading a screen rebuilds the overlay and a
    // stored button would belong to the old one. It is applied to whichever overlay is current.
    Platform::Button* (OverlayMenuContext::*button)() const;
  };
  // The order is relied on: the footer test picks entries 0 to 3 by index. The last entry is left
  // out there because the menu is added on top and does not replace the screen.
  static constexpr FooterButton kFooter[] = {
      {"home", &OverlayMenuContext::HomeButton},
      {"collections", &OverlayMenuContext::HolderButton},
      {"market", &OverlayMenuContext::MarketButton},
      {"gacha", &OverlayMenuContext::GachaButton},
      {"menu", &OverlayMenuContext::MenuButton},
  };
  // Goes through all five buttons and does not stop at the first mark, so a comparison with one
  // name also proves that no second button is marked.
  std::vector<std::string> MarkedScenes() const {
    std::vector<std::string> marked;
    for (const FooterButton& b : kFooter) {
      if (Marked((Overlay()->*b.button)())) marked.push_back(b.scene);
    }
    return marked;
  }
};

TEST_F(OverlayMenuTest, TheHeaderShowsTheSignedInUsersNameAndCoins) {
  SignedInAndPrepared();
  // Must follow the sign-in, as the request carries the token made there, and precede Home, so
  // that it opens as on a later visit of the same day.
  ClaimTodaysBonus();
  Open(LoadableSceneOption::Home);
  auto user = GameManager::Instance()->LoginUser();
  EXPECT_EQ(Overlay()->UserNameText()->Text(), user->Name());
  EXPECT_EQ(Overlay()->CoinText()->Text(), std::to_string(user->Coin()));
  // The fixed number backs up the comparison above, which would also hold if the session and the
  // header both wrongly showed 0.
  EXPECT_EQ(Overlay()->CoinText()->Text(), "300") << "a new account's coins";
}

// The presenter is added at run time; should its first frame come before the initializer has
// handed it the context and the user, the header still shows the user rather than "0" and an
// empty name.
TEST_F(OverlayMenuTest, APresenterStartedBeforeItsInitializationStillShowsTheUser) {
  SignedInAndPrepared();
  ClaimTodaysBonus();
  Open(LoadableSceneOption::Home);
  auto user = GameManager::Instance()->LoginUser();
  ASSERT_TRUE(user);
  // A marker that is neither a name nor a number, so whatever is read later must have been written
  // after this point.
  Overlay()->UserNameText()->SetText("before");
  Overlay()->CoinText()->SetText("before");
  using Corvel::Presentation::Presenter::OverlayMenu::OverlayMenuPresenterInitializer;
  auto* presenter =
      engine->CreateObject("LatePresenter")->AddComponent<OverlayMenuPresenterInitializer>();
  engine->Frame();  // its Start runs now, with nothing to show yet
  // Start has already run, so Initialize itself has to write the texts; they are checked before
  // another frame to prove it. The frame after that must not undo them.
  presenter->Initialize(Overlay(), user);
  EXPECT_EQ(Overlay()->UserNameText()->Text(), user->Name());
  EXPECT_EQ(Overlay()->CoinText()->Text(), std::to_string(user->Coin()));
  engine->Frame();
  EXPECT_EQ(Overlay()->CoinText()->Text(), std::to_string(user->Coin()));
}

// A footer tap to a screen whose definition cannot be read changes nothing: the screens stay as
// they were, with one overlay.
TEST_F(OverlayMenuTest, AFooterTapToAScreenThatCannotBeReadLeavesOneOverlay) {
  SignedInAndPrepared();
  ClaimTodaysBonus();
  // Cut-off JSON replaces the screen in the test's temporary copy. The stream is a temporary and
  // closes at the end of this statement, so the file is complete before anything loads it.
  std::ofstream(screens.Path() / "collections.json") << R"({"objects": [)";
  Open(LoadableSceneOption::Home);
  Tap(Overlay()->HolderButton()->Owner()->Path());
  Step(30);
  // The whole list is compared, so a second overlay or a half-loaded screen would show up as an
  // extra name.
  EXPECT_EQ(Scenes(), (std::vector<std::string>{"home", "OverlayMenu"}));
}

TEST_F(OverlayMenuTest, EachFooterButtonLoadsItsScreenWithAFreshOverlayMarkedForIt) {
  SignedInAndPrepared();
  ClaimTodaysBonus();
  Open(LoadableSceneOption::Home);
  EXPECT_THAT(MarkedScenes(), ::testing::ElementsAre("home"));
  // Home again from home reloads both; then every main screen in turn.
  for (const FooterButton& b : {kFooter[0], kFooter[1], kFooter[2], kFooter[3], kFooter[0]}) {
    SCOPED_TRACE(b.scene);
    // The weak reference empties once the old overlay is destroyed. Without it, the tap from home
    // to home would meet the wait at once, since the scene names are the same before and after.
    Platform::Weak<OverlayMenuInitializer> before(engine->FindComponent<OverlayMenuInitializer>());
    TapObject((Overlay()->*b.button)()->Owner());
    ASSERT_TRUE(StepUntil(
        [&] {
          auto names = engine->LoadedSceneNames();
          return !before.Get() && names.size() == 2 && names[0] == b.scene &&
                 names[1] == "OverlayMenu" && Overlay() && Overlay()->HasStarted();
        },
        600));
    EXPECT_THAT(MarkedScenes(), ::testing::ElementsAre(b.scene));
  }
}

TEST_F(OverlayMenuTest, TheMenuButtonAddsTheMenuOnTopOnceAndKeepsTheMark) {
  SignedInAndPrepared();
  ClaimTodaysBonus();
  Open(LoadableSceneOption::Home);
  Platform::Weak<OverlayMenuInitializer> overlay(engine->FindComponent<OverlayMenuInitializer>());
  TapObject(Overlay()->MenuButton()->Owner());
  // The second tap must not add a second menu: the list below has room for just one.
  TapObject(Overlay()->MenuButton()->Owner());
  Step(5);
  EXPECT_THAT(Scenes(), ::testing::ElementsAre("home", "OverlayMenu", "menu"));
  EXPECT_TRUE(overlay.Get()) << "the overlay is not rebuilt";
  // The menu has its own entry in the footer table, yet the mark stays with the screen underneath.
  EXPECT_THAT(MarkedScenes(), ::testing::ElementsAre("home"));
}

TEST_F(OverlayMenuTest, CoinsAreWrittenAsPlainDigitsAndNoUserLeavesBothTextsEmpty) {
  Platform::GameObject* host = engine->CreateObject("Header");
  auto* coinText = host->AddComponent<Platform::Label>();
  auto* nameText = engine->CreateObject("Name", host)->AddComponent<Platform::Label>();
  struct Case {
    // The cases separate a user with 0 coins, shown as "0", from no user, shown as an empty text.
    // The largest 32-bit value checks that no digit is lost and no separator is put in.
    const char* json;  // null: no user
    const char* coins;
    const char* name;
  } cases[] = {
      {R"({"id": "1", "name": "ゼロ", "coin": 0})", "0", "ゼロ"},
      {R"({"id": "2", "name": "たくさん", "coin": 12345})", "12345", "たくさん"},
      {R"({"id": "3", "name": "<b>太字</b>", "coin": 2147483647})", "2147483647", "<b>太字</b>"},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    std::shared_ptr<Corvel::Scripts::Data::Entity::IUser> user;
    if (c.json) {
      auto decoded = Corvel::Scripts::Data::Decode<Corvel::Scripts::Data::Entity::User>(c.json);
      ASSERT_TRUE(decoded) << decoded.Error();
      user = std::make_shared<Corvel::Scripts::Data::Entity::User>(decoded.Value());
    }
    // With this text in place, the empty result of the last case proves that the presenters clear
    // the labels and do not just skip them when there is no user.
    coinText->SetText("before");
    nameText->SetText("before");
    OmCoinPresenter(coinText, user).ApplyCoinText();
    OmUserNamePresenter(nameText, user).ApplyNameText();
    EXPECT_EQ(coinText->Text(), c.coins);
    EXPECT_EQ(nameText->Text(), c.name);
    EXPECT_EQ(nameText->PlainText(), c.name) << "a name is shown as typed, not as markup";
  }
}

TEST_F(OverlayMenuTest, BeforePreparationTheOverlayLeadsToTheRestartWithEmptyTexts) {
  // Nobody is signed in and preparation is not marked as done, but the overlay must still start,
  // or Open would fail. The texts are read first and the popup is awaited last.
  Open(LoadableSceneOption::Home);
  EXPECT_EQ(Overlay()->UserNameText()->Text(), "");
  EXPECT_EQ(Overlay()->CoinText()->Text(), "");
  EXPECT_TRUE(StepUntil([&] { return PopupShows("情報の更新のため再起動します。"); }));
}

}  // namespace
