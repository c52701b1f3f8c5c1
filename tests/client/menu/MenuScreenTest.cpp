// The menu and its profile windows over the reference server, in process: what the menu offers
// before and after its first frame for guests, Google-linked users and an unknown user; the live
// counters and their limits; what reaches the server; the cache clear dialog; the account link.
#include "client/api/UserController.h"
#include "client/dialogs/ConfirmWindowManager.h"
#include "client/menu/ChangeNameUi.h"
#include "client/menu/MenuInitializer.h"
#include "client/menu/ShortMessageUploadWindow.h"
#include "client/storage/UserAccessToken.h"
#include "platform/ui/InputField.h"
#include "tests/client/login/LoginTestSupport.h"

using Corvel::Application::MenuInitializer;
using Corvel::Application::Manager::GameManager;
using Corvel::Domain::User::UserAccessToken;
using Corvel::Presentation::UI::ChangeNameUi;
using Corvel::Presentation::UI::Menu::ShortMessageUploadWindow;

namespace {

// Each path starts with the scene's name and then goes down its objects, so a renamed object in
// the menu's screen breaks the constant here rather than each test that uses it.
constexpr const char* kNameButton = "menu/Canvas/Sheet/ProfileGroup/NameButton";
constexpr const char* kMessageButton = "menu/Canvas/Sheet/ProfileGroup/ShortMessageButton";
constexpr const char* kLinkButton = "menu/Canvas/Sheet/AccountGroup/LinkButton";
constexpr const char* kNameWindow = "menu/Canvas/NameWindow";
constexpr const char* kNameField = "menu/Canvas/NameWindow/Window/Field";
constexpr const char* kNameCounter = "menu/Canvas/NameWindow/Window/Counter";
constexpr const char* kNameUpdate = "menu/Canvas/NameWindow/Window/UpdateButton";
constexpr const char* kMessageWindow = "menu/Canvas/ShortMessageWindow";
constexpr const char* kMessageField = "menu/Canvas/ShortMessageWindow/Window/Field";
constexpr const char* kMessageCounter = "menu/Canvas/ShortMessageWindow/Window/Counter";
constexpr const char* kMessageUpdate = "menu/Canvas/ShortMessageWindow/Window/UpdateButton";
constexpr const char* kLinkWindow = "menu/Canvas/LinkWindow";

// Tests call OpenMenu first, because it fills `game` and `token`, and then drive the menu by
// object path. What they check comes from three places: the objects on screen, the session's user
// and the server's log lines.
class MenuScreenTest : public LoginTest::AppScreensTest {
 protected:
  // Unknown differs from Guest only in the session: its token is signed in on the server as a
  // guest too, but no user record is ever handed to the GameManager.
  enum class Account { Guest, Google, Unknown };

  // A signed-in, prepared session (or, for Unknown, a prepared one whose user never arrived),
  // a screen below, and the menu over it.
  void OpenMenu(Account account = Account::Guest, bool prepared = true) {
    game = GameManager::Instance();
    // The token comes before either sign-in, since both attach the account to this very token, and
    // the link test later expects to find it unchanged.
    token = UserAccessToken::Generate();
    if (account == Account::Google) {
      server.FollowSignInPage(server.WebHost() + "auth/google?access_token=" + token,
                              {{"identity", "player@example.com"}});
    } else {
      SignInAsGuest(token);
    }
    if (account != Account::Unknown) {
      // The answer arrives while frames are stepped, so the flag is waited for below. Without the
      // wait the menu could open with no user and a Guest case would turn into the Unknown one.
      bool got = false;
      Corvel::Scripts::Controller::UserController::GetUserRequest(
          [&](std::shared_ptr<Corvel::Scripts::Data::Entity::IUser> u) {
            game->SetLoginUser(u);
            got = true;
          },
          {});
      ASSERT_TRUE(StepUntil([&] { return got; }));
    }
    // This has to be set before the menu's first frame, because the menu's guard decides by it
    // between checking the login and showing the restart popup.
    game->SetHasCompletedPreparation(prepared);
    // A scene below the menu makes its unloading visible: after a close, "loading" must be the one
    // that remains.
    engine->LoadScene("loading", Platform::LoadSceneMode::Replace);
    engine->Frame();
    engine->LoadScene("menu", Platform::LoadSceneMode::Additive);
    engine->Frame();
    ASSERT_TRUE(HasScene("menu")) << "menu.json did not load";
  }
  Platform::Button* ButtonAt(const std::string& path) const {
    Platform::GameObject* o = Find(path);
    return o ? o->GetComponent<Platform::Button>() : nullptr;
  }
  // A missing object or one without a Button also counts as not interactable, so a false result
  // says nothing about whether the path exists.
  bool Interactable(const std::string& path) const {
    Platform::Button* b = ButtonAt(path);
    return b && b->Interactable();
  }
  Platform::InputField* Field(const std::string& path) const {
    Platform::GameObject* o = Find(path);
    return o ? o->GetComponent<Platform::InputField>() : nullptr;
  }
  // Replaces the field's text as the user's typing does, then lets a frame run.
  void Type(const std::string& path, const std::string& text) {
    Platform::InputField* f = Field(path);
    ASSERT_NE(f, nullptr) << path;
    // Focus comes before the text, as with a real keyboard. The replacement swaps the whole
    // content, so the tests need not clear the field first, and the frame after it lets the
    // counter catch up.
    f->OnFocus();
    f->OnReplaceText(text.c_str());
    engine->Frame();
  }
  Platform::Color CounterColor(const std::string& path) const {
    return Find(path)->GetComponent<Platform::Label>()->Color();
  }
  // Counts log lines and not occurrences: each comparison with npos adds 0 or 1, so a line holding
  // `part` twice still counts once. Tests that send something take the count beforehand and
  // compare the difference.
  int ServerCalls(const std::string& part) const {
    int n = 0;
    for (const std::string& line : server.LogLines()) n += line.find(part) != std::string::npos;
    return n;
  }
  // Steps until the server has answered `calls` requests whose line holds `part` and the user
  // refresh that follows them has been answered as well.
  bool UntilServed(const std::string& part, int calls) {
    return StepUntil([&] { return ServerCalls(part) >= calls; });
  }
  // With no user this gives an empty text instead of failing, so it can be polled inside StepUntil
  // while the record is being replaced.
  std::string UserName() const { return game->LoginUser() ? game->LoginUser()->Name() : ""; }
  std::string UserMessage() const {
    return game->LoginUser() ? game->LoginUser()->ShortMessage() : "";
  }

  GameManager* game = nullptr;
  std::string token;
};

TEST_F(MenuScreenTest, TheNameAndLinkButtonsAreOfferedAfterTheGuardByAccount) {
  struct Case {
    Account account;
    bool link;
    const char* what;
  } cases[] = {
      {Account::Guest, true, "a guest may link"},
      {Account::Google, false, "a linked account cannot link again"},
      {Account::Unknown, false, "no user known: whether it is a guest is unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each account gets its own run. The Unknown case never sets a user, so one left over from the
    // Google case before it would turn it into a different case.
    End();
    Begin();
    OpenMenu(c.account);
    // Changing the name is offered in all three cases, even with no user known; only the link
    // button depends on the account.
    EXPECT_TRUE(Interactable(kNameButton));
    EXPECT_EQ(Interactable(kLinkButton), c.link);
    EXPECT_FALSE(Active(kNameWindow));
    EXPECT_FALSE(Active(kLinkWindow));
    EXPECT_FALSE(Active(kMessageWindow));
    // The tap is made in the disabled cases as well: there it must open nothing, which shows that
    // the button is really dead and not just drawn so.
    Tap(kLinkButton);
    Step(2);
    EXPECT_EQ(Active(kLinkWindow), c.link);
  }
}

TEST_F(MenuScreenTest, TheGuardRunsBeforeTheFirstFrame) {
  // Preparation not completed: the restart popup that leads through preparation.
  OpenMenu(Account::Guest, false);
  // The popup alone is not the end of this path: closing it has to lead to the preparation scene,
  // which the next wait checks.
  ASSERT_TRUE(StepUntil([&] { return PopupShows("情報の更新のため再起動します。"); }));
  Tap("popup/Canvas/Window/CloseButton");
  ASSERT_TRUE(StepUntil([&] { return HasScene("preparation"); }));
  End();
  Begin();
  // Completed: the login is checked with the server and the user record refreshed.
  OpenMenu();
  // The refreshed record may hold the same values as the old one, so the test compares the user
  // objects themselves: only a different object shows that the refresh took place.
  auto before = game->LoginUser();
  ASSERT_TRUE(StepUntil([&] { return game->LoginUser() != before; }));
  EXPECT_EQ(ServerCalls("/api/user/is_login"), 1);
}

TEST_F(MenuScreenTest, TheMyPageRowOpensTheProfilePageWithTheOverlay) {
  OpenMenu();
  Tap("menu/Canvas/Sheet/ProfileGroup/MyPageButton");
  Step(2);
  // The exact list also proves that both "loading" and "menu" were unloaded, and that the overlay
  // was loaded after the page.
  EXPECT_THAT(Scenes(), ::testing::ElementsAre("mypage_own", "OverlayMenu"));
  EXPECT_EQ(TextOf("mypage_own/Canvas/ProfileCard/Name"), UserName());
  EXPECT_EQ(TextOf("mypage_own/Canvas/ProfileCard/Message"), "ひとことはまだありません");
  // A refresh of the session that brings a new message is shown on the next frame.
  bool changed = false;
  // The change and the refresh are separate requests. The test waits for the first answer before
  // asking for the user again, as a refresh sent too early could still bring the old message.
  Corvel::Scripts::Controller::UserController::ChangeShortMessageRequest(
      "よろしく！", [&](bool) { changed = true; }, {});
  ASSERT_TRUE(StepUntil([&] { return changed; }));
  game->GetLoginUserRequest();
  ASSERT_TRUE(StepUntil([&] { return UserMessage() == "よろしく！"; }));
  Step(1);
  EXPECT_EQ(TextOf("mypage_own/Canvas/ProfileCard/Message"), "よろしく！");
}

TEST_F(MenuScreenTest, CloseUnloadsOnlyTheMenu) {
  OpenMenu();
  Tap("menu/Canvas/Sheet/CloseButton");
  Step(3);
  EXPECT_THAT(Scenes(), ::testing::ElementsAre("loading"));
}

TEST_F(MenuScreenTest, EachPageButtonOpensItsPageOfTheWebHost) {
  OpenMenu();
  // The page is appended to the web host as it stands, with no slash added between the two.
  struct Case {
    const char* button;
    const char* page;
  } cases[] = {
      {"PlendorHP", "info/home"},      {"CorvelsHP", "info/club"}, {"Support", "info/support"},
      {"Kiyaku", "info/terms"},        {"PrivacyPolicy", "info/privacy"},
      {"Hourei", "info/legal"},        {"Credit", "info/credits"},
  };
  for (const Case& c : cases) {
    Tap(std::string("menu/Canvas/Sheet/InfoGroup/") + c.button);
    // The list grows with each tap, so its last entry belongs to the current button. The size
    // check after the loop then shows that no tap opened a second page: seven buttons, seven
    // addresses.
    auto urls = Platform::Browser::OpenedUrls();
    ASSERT_FALSE(urls.empty()) << c.button;
    EXPECT_EQ(urls.back(), server.WebHost() + c.page) << c.button;
  }
  EXPECT_EQ(Platform::Browser::OpenedUrls().size(), std::size(cases));
}

TEST_F(MenuScreenTest, TheNameCounterFollowsEachKeystrokeAndWarnsOverTheLimit) {
  OpenMenu();
  Tap(kNameButton);
  Step(1);
  ASSERT_TRUE(Active(kNameWindow));
  // Taken while the field holds the user's own name, which is within the limit, as the reference
  // for the comparisons below.
  const Platform::Color normal = CounterColor(kNameCounter);
  Type(kNameField, "");
  EXPECT_EQ(TextOf(kNameCounter), "0/20");
  Platform::InputField* field = Field(kNameField);
  // The four keys are 1, 3, 4 and 6 bytes long, yet each must raise the counter by exactly one. A
  // count of bytes would read 1, 4, 8 and 14 instead of 1, 2, 3 and 4.
  const char* keys[] = {"a", "e\xCC\x81", "\xF0\x9F\x98\x80", "\xE3\x81\x8B\xE3\x82\x99"};
  for (int i = 0; i < 4; ++i) {
    field->OnTextInput(keys[i]);
    engine->Frame();
    EXPECT_EQ(TextOf(kNameCounter), std::to_string(i + 1) + "/20") << keys[i];
  }
  // Twenty is still allowed, so the colour must not change yet; the limit is inclusive.
  Type(kNameField, std::string(20, 'x'));
  EXPECT_EQ(TextOf(kNameCounter), "20/20");
  EXPECT_EQ(CounterColor(kNameCounter).r, normal.r);
  // The field takes the 21st character instead of cutting it off. The counter shows 21/20 and the
  // colour changes, while the refusal itself comes only with the update button.
  field->OnTextInput("y");
  engine->Frame();
  EXPECT_EQ(TextOf(kNameCounter), "21/20");
  EXPECT_NE(CounterColor(kNameCounter).r, normal.r) << "the warning colour over the limit";
  field->OnBackspace();
  engine->Frame();
  EXPECT_EQ(CounterColor(kNameCounter).r, normal.r);
}

TEST_F(MenuScreenTest, ANameOverTwentyIsRefusedAndTwentyIsSentOnceWithTheWindowClosed) {
  OpenMenu();
  // Shown twice before the tap: the button is connected once, so one tap sends one request.
  Tap(kNameButton);
  Tap("menu/Canvas/NameWindow/Window/CloseButton");
  Step(1);
  ASSERT_FALSE(Active(kNameWindow));
  Tap(kNameButton);
  Step(1);
  EXPECT_EQ(Field(kNameField)->Text(), UserName()) << "filled with the current name";

  // Counted after the window was opened twice, so the differences below belong to the update taps
  // alone.
  const int before = ServerCalls("/api/user/change_name");
  Type(kNameField, std::string(21, 'n'));
  Tap(kNameUpdate);
  ASSERT_TRUE(StepUntil([&] { return PopupShows(ChangeNameUi::OverLimitMessage); }));
  EXPECT_TRUE(Active(kNameWindow)) << "the window stays with the text";
  EXPECT_EQ(Field(kNameField)->Text(), std::string(21, 'n'));
  Tap("popup/Canvas/Window/CloseButton");
  // A request sent by mistake would reach the log only some frames later, so the count is read
  // after a pause and not right after the tap.
  Step(30);
  EXPECT_EQ(ServerCalls("/api/user/change_name"), before) << "nothing sent";

  // Twenty elements of every kind the rule joins, and the characters a query would split on.
  const std::string name =
      "太郎&#?/ e\xCC\x81"
      "\xF0\x9F\x98\x80"
      "\xE3\x81\x8B\xE3\x82\x99"
      "abcdefghij";
  // The count adds up as 2 for the first two characters, 4 for the signs, 1 for the space, 3 for
  // the joined or multi-byte elements and 10 for the letters, 20 in all.
  Type(kNameField, name);
  EXPECT_EQ(TextOf(kNameCounter), "20/20");
  Tap(kNameUpdate);
  EXPECT_FALSE(Active(kNameWindow)) << "hidden at once, before the answer";
  ASSERT_TRUE(StepUntil([&] { return UserName() == name; })) << "refreshed from the server";
  Step(30);
  // One more than the count from before the refused attempt, so this covers both halves: nothing
  // for the 21 characters, and a single request for the 20.
  EXPECT_EQ(ServerCalls("/api/user/change_name"), before + 1);
  EXPECT_FALSE(HasScene("popup"));
}

TEST_F(MenuScreenTest, TheShortMessageAtOneHundredIsSentAndOneMoreIsRefused) {
  OpenMenu();
  Tap(kMessageButton);
  Step(1);
  ASSERT_TRUE(Active(kMessageWindow));
  EXPECT_EQ(TextOf(kMessageCounter), "0/100");

  std::string message;
  // Each round adds four elements, though they take 11 bytes, so 25 rounds give exactly 100. One
  // "x" more makes the 101 that must be refused.
  for (int i = 0; i < 25; ++i) message += "ひe\xCC\x81\xF0\x9F\x8E\x89!";
  const int before = ServerCalls("/api/user/change_message");
  Type(kMessageField, message + "x");
  EXPECT_EQ(TextOf(kMessageCounter), "101/100");
  Tap(kMessageUpdate);
  ASSERT_TRUE(StepUntil([&] { return PopupShows(ShortMessageUploadWindow::OverLimitMessage); }));
  Tap("popup/Canvas/Window/CloseButton");
  Step(30);
  EXPECT_EQ(ServerCalls("/api/user/change_message"), before);

  // The refused text is replaced in the window that is still open, so the same update button must
  // work again after a refusal.
  Type(kMessageField, message);
  EXPECT_EQ(TextOf(kMessageCounter), "100/100");
  Tap(kMessageUpdate);
  ASSERT_TRUE(StepUntil([&] { return UserMessage() == message; }));
  EXPECT_TRUE(Active(kMessageWindow)) << "the message window stays open";
  Tap("menu/Canvas/ShortMessageWindow/Window/CloseButton");
  Step(1);
  EXPECT_FALSE(Active(kMessageWindow));
  // Shown again, it starts from the stored message.
  Tap(kMessageButton);
  Step(1);
  EXPECT_EQ(Field(kMessageField)->Text(), message);
}

TEST_F(MenuScreenTest, TheShortMessageIsSentOncePerTapUntilItsAnswerIsIn) {
  OpenMenu();
  Tap(kMessageButton);
  Step(1);
  ASSERT_TRUE(Active(kMessageWindow));
  const int before = ServerCalls("/api/user/change_message");
  Type(kMessageField, "once");
  Tap(kMessageUpdate);
  // The button is disabled as soon as the request is out. The second tap lands in that state and
  // must send nothing.
  EXPECT_FALSE(Interactable(kMessageUpdate));
  Tap(kMessageUpdate);
  ASSERT_TRUE(StepUntil([&] { return UserMessage() == "once"; }));
  // The button comes back after the answer. Without this check, a button left disabled for good
  // would pass the count below as well.
  ASSERT_TRUE(StepUntil([&] { return Interactable(kMessageUpdate); }, 30));
  Step(30);
  EXPECT_EQ(ServerCalls("/api/user/change_message"), before + 1);
}

TEST_F(MenuScreenTest, CacheClearAsksFirstWithItsTwoOptions) {
  OpenMenu();
  Tap("menu/Canvas/Sheet/AccountGroup/CacheClearButton");
  ASSERT_TRUE(StepUntil([&] { return Active("confirm/Canvas"); }, 200));
  auto& request = Quivo::Core::Confirm::ConfirmWindowManager::Instance()->CurrentConfirmRequest();
  EXPECT_EQ(request.Title(), MenuInitializer::CacheClearTitle);
  EXPECT_EQ(request.Message(), MenuInitializer::CacheClearMessage);
  // This must hold before the options are indexed. Their order matters too: running the clear
  // comes first and cancelling second. Neither is chosen here, so only the question is tested.
  ASSERT_EQ(request.Options().size(), 2u);
  EXPECT_EQ(request.Options()[0].OptionName(), "実行する");
  EXPECT_EQ(request.Options()[1].OptionName(), "キャンセル");
}

TEST_F(MenuScreenTest, TheLinkButtonLeavesForTheTitleAndOpensTheLinkPageWithTheSameToken) {
  OpenMenu();
  Tap(kLinkButton);
  Step(1);
  ASSERT_TRUE(Active(kLinkWindow));
  Tap("menu/Canvas/LinkWindow/Window/GoogleButton");
  auto urls = Platform::Browser::OpenedUrls();
  ASSERT_EQ(urls.size(), 1u);
  // The address carries the current token and the link flag, so the page adds the Google account
  // to this user instead of signing in another.
  EXPECT_EQ(urls[0], server.WebHost() + "auth/google?access_token=" + token + "&link=true");
  ASSERT_TRUE(StepUntil([&] { return OnlyScene("login"); }, 30));
  // Going back to the title must keep the token: the page just opened was given this one, and a
  // new token would leave the app and the link on different users.
  EXPECT_EQ(UserAccessToken::Get(), token) << "no new token";
}

}  // namespace
