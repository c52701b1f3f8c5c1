// The market screens against recorded server answers from a local HTTPS stub: answers the
// reference server never gives, a 200 whose envelope refuses the action (or a buy without its
// holding, a withdrawal whose result is false), reach the failure popup and never the success
// one; and a listing whose card the catalogue does not know is shown with a placeholder and its
// id, logged once.
#include <chrono>
#include <set>

#include "MarketTestSupport.h"
#include "client/market/MarketListingInitializer.h"
#include "client/market/MarketPresenter.h"
#include "client/market/MarketScreenSupport.h"
#include "tests/client/api/ApiTestServer.h"
#include "tests/support/Gate.h"

using Corvel::Application::MarketListingInitializer;
using Corvel::Application::Manager::CardManager;
using Corvel::Application::Manager::GameManager;
using Corvel::Application::Manager::PopupManager;
using Corvel::Scripts::Presentation::Presenter::Market::MarketPresenter;
using Corvel::Scripts::Presentation::Presenter::Market::MarketScreenSupport;

namespace {

// The id 7 ties the recorded answers together: listing m4 carries it as its seller, and the
// own-listings and holdings paths contain it. The 500 coins exceed the 100 that the bought listing
// costs.
const char* const kUser =
    R"({"id":"7","name":"テスト","short_message":"","google_auth_id":"","mybest_1":"",)"
    R"("mybest_2":"","mybest_3":"","coin":500,"score":0,"created_at":"","updated_at":""})";
// The one card in the recorded catalogue. Its display name and its rarity of 2 come out on screen
// as "青木(星3)", which the last test expects.
const char* const kCard =
    R"({"id":"c1","display_name":"青木","hiragana_ruby":"あおき","asset_bundle_path":)"
    R"("cards/front/c1.jpg","back_image_path":"","description":"","uniform_number":1,)"
    R"("is_valid":1,"rarity":2,"birthday":"","height":"","weight":"","birthplace":"",)"
    R"("high_school":"","university":"","position":"","created_at":"","updated_at":""})";

// Splices `value` in as raw JSON, without quoting or escaping, so a string value would have to
// bring its own quotes. Ok("result", "false") gives {"status":"OK","message":"","result":false}.
std::string Ok(const std::string& member, const std::string& value) {
  return R"({"status":"OK","message":"",")" + member + "\":" + value + "}";
}

// Serves both as the single entry of the holdings list and as the data of the refused buy that
// still carries a holding. The id h1 is the one that own listing m3 refers to.
std::string Holding() {
  return R"({"id":"h1","user_id":"7","card_id":"c1","receipt_id":"",)"
         R"("created_at":"","updated_at":"2026-01-01","deleted_at":"","user":)" +
         std::string(kUser) + ",\"card\":" + kCard + "}";
}

// Runs the screens against the stub instead of the reference server. The test thread sets the body
// to answer with and, if wanted, a gate; the stub calls Answer outside that thread, so what the
// two share is guarded by `mutex`. Counts run on through a whole test, so cases compare
// differences rather than totals.
class RecordedAnswers : public MarketTest::MarketScreensTest {
 protected:
  // Does not call the base SetUp, which would load the home scene before the stub's address and
  // client are in place. The steps of PreparedUser are repeated here without its calls on the
  // reference server's store.
  void SetUp() override {
    stub = std::make_unique<ApiTest::ApiTestServer>();
    Begin(false);
    Corvel::Scripts::Presentation::Presenter::Market::MarketCardView::ResetForTests();
    Platform::Settings::Set("api_base", stub->BaseUrl());
    Platform::HttpClientOptions options;
    // The client has to be given the stub's own CA file for the HTTPS connection to verify.
    options.caFile = stub->CaFile();
    client = std::make_unique<Platform::HttpClient>(options);
    // Passes a bare pointer; the fixture's `client` keeps ownership.
    Corvel::Scripts::Controller::Core::ApiHttpClient::Use(client.get());
    // Installed before the first scene loads, so that a request made from there already finds its
    // answer.
    stub->Respond([this](const ApiTest::SeenRequest& r) { return Answer(r.target); });
    engine->LoadScene("home", Platform::LoadSceneMode::Replace);
    engine->Frame();

    // No sign-in is needed: Answer looks at the request target alone, so the stub returns kUser
    // whatever token is sent.
    Corvel::Domain::User::UserAccessToken::Generate();
    auto* game = GameManager::Instance();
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
    CardManager::Instance().CardDataUpdateRequest();
    // The catalogue has to be in before a market screen opens. Otherwise c1 would be as unknown as
    // zz-missing, and the placeholder test could not tell them apart.
    ASSERT_TRUE(StepUntil([&] { return !CardManager::Instance().CardList()->empty(); }));
  }
  // The stub's callback uses `mutex`, `recorded` and `gate`. These are declared after `stub`, so
  // plain member destruction would remove them first; resetting the stub here ends it while they
  // still exist.
  void TearDown() override {
    End();
    stub.reset();
  }

  // Picks the answer by the start of the target, query included: "/api/user?" matches the user
  // request but not "/api/user/7/holding_cards". The market's three actions pass the gate first
  // and then share one recorded body.
  ApiTest::Answer Answer(const std::string& target) {
    auto starts = [&](const char* prefix) { return target.rfind(prefix, 0) == 0; };
    std::string holding = Holding();
    if (starts("/api/user/buy/market/") || starts("/api/delete/market/") ||
        starts("/api/user/create/market")) {
      std::shared_ptr<Corvel::Testing::Gate> held;
      {
        // Copies the gate under the lock but waits outside it. Waiting with the lock held would
        // deadlock: the test thread needs the same mutex in ActionsArrived before it gets to
        // opening the gate. The copy also keeps the gate alive if the test drops its own pointer.
        std::lock_guard<std::mutex> lock(mutex);
        held = gate;
        // Counted before the wait, so the test can see that a request has arrived while its answer
        // is still held back.
        ++actionsArrived;
      }
      if (held) held->Wait();
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (starts("/api/user/is_login")) return {200, Ok("data", "true")};
    if (starts("/api/user?")) return {200, Ok("data", kUser)};
    if (starts("/api/cards")) return {200, Ok("data", std::string("[") + kCard + "]")};
    // The order and the prices matter. The first two tests find m1 by its price text 100 and m4,
    // the user's own listing, by 20; the last test expects m1 at index 0 and m2, with the unknown
    // card, at index 2.
    if (starts("/api/markets?page=1")) {
      return {
          200,
          Ok("data",
             R"([)"
             R"({"market_id":"m1","user_id":"8","user_name":"b","short_message":"","card_id":"c1","price":100},)"
             R"({"market_id":"m4","user_id":"7","user_name":"a","short_message":"","card_id":"c1","price":20},)"
             R"({"market_id":"m2","user_id":"8","user_name":"b","short_message":"","card_id":"zz-missing","price":5}])")};
    }
    if (starts("/api/markets/7")) {
      return {
          200,
          Ok("data",
             R"([{"market_id":"m3","holding_card_id":"h1","price":50,"card_id":"c1","created_at":""}])")};
    }
    if (starts("/api/user/7/holding_cards")) return {200, Ok("data", "[" + holding + "]")};
    if (starts("/api/user/buy/market/") || starts("/api/delete/market/") ||
        starts("/api/user/create/market")) {
      return {200, recorded};
    }
    // Any other target, such as a second market page, ends here.
    return {404, R"({"status":"NG","message":"not recorded"})"};
  }
  // The body stays in force for all three actions until the next call, so record it before the tap
  // that sends the request.
  void Record(std::string body) {
    std::lock_guard<std::mutex> lock(mutex);
    recorded = std::move(body);
  }

  // Steps until no popup is shown or queued and the popup screen is gone, noting every message
  // shown on the way.
  // The answer comes over the network: the wait is bounded by real time, not by a frame count
  // that a busy machine runs through before the answer is in.
  void NotePopupsUntilQuiet(std::set<std::string>& seen, const std::string& acknowledge) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      PopupManager* popups = PopupManager::Instance();
      if (popups->IsOpen() && Active("popup/Canvas/Window/CloseButton")) {
        // Messages are noted but not closed. An unexpected success popup therefore stays up until
        // the deadline, and the caller's counts then fail.
        seen.insert(popups->Message());
        // Returns with the popup still open, because the callers close it themselves with
        // Acknowledge.
        if (popups->Message() == acknowledge) return;
      }
      engine->Frame();
    }
  }

  // Counts from the start of the test, earlier cases included, so take a baseline before the tap.
  int Sent(const std::string& prefix) {
    int n = 0;
    for (const auto& r : stub->Seen()) n += r.target.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  std::unique_ptr<ApiTest::ApiTestServer> stub;
  std::mutex mutex;
  std::string recorded;
  // When set, the answers to the market's actions wait until it opens.
  std::shared_ptr<Corvel::Testing::Gate> gate;
  int actionsArrived = 0;
  int ActionsArrived() {
    std::lock_guard<std::mutex> lock(mutex);
    return actionsArrived;
  }
};

TEST_F(RecordedAnswers, ARefusalInsideA200AnswerReachesTheFailurePopupNotTheSuccessOne) {
  const std::string refused = R"({"status":"NG","message":"refused"})";
  struct Case {
    const char* what;
    const char* screen;
    const char* open;    // what to tap to open the window ("" for the first list item)
    const char* action;  // the button in the window
    std::string body;
    const char* failure;
    const char* success;
    const char* window;
  } cases[] = {
      {"a buy answered NG", "market", "100", "market/Canvas/BuyWindow/Window/PurchaseButton",
       refused, MarketPresenter::PurchaseFailedMessage, MarketPresenter::PurchasedMessage,
       "market/Canvas/BuyWindow"},
      {"a buy answered NG that still carries a holding", "market", "100",
       "market/Canvas/BuyWindow/Window/PurchaseButton",
       R"({"status":"NG","message":"refused","data":)" + Holding() + "}",
       MarketPresenter::PurchaseFailedMessage, MarketPresenter::PurchasedMessage,
       "market/Canvas/BuyWindow"},
      {"a buy answered OK without a holding", "market", "100",
       "market/Canvas/BuyWindow/Window/PurchaseButton", R"({"status":"OK","message":""})",
       MarketPresenter::PurchaseFailedMessage, MarketPresenter::PurchasedMessage,
       "market/Canvas/BuyWindow"},
      {"a withdrawal from the purchase window answered NG", "market", "20",
       "market/Canvas/BuyWindow/Window/WithdrawButton", refused,
       MarketScreenSupport::WithdrawalFailedMessage, MarketPresenter::WithdrawnMessage,
       "market/Canvas/BuyWindow"},
      {"a withdrawal from the purchase window answered with result false", "market", "20",
       "market/Canvas/BuyWindow/Window/WithdrawButton", Ok("result", "false"),
       MarketScreenSupport::WithdrawalFailedMessage, MarketPresenter::WithdrawnMessage,
       "market/Canvas/BuyWindow"},
      {"a withdrawal from the own listings answered NG", "market_item", "",
       "market_item/Canvas/ListingWindow/Window/WithdrawButton", refused,
       MarketScreenSupport::WithdrawalFailedMessage, "出品を取り消しました。",
       "market_item/Canvas/ListingWindow"},
      {"a withdrawal from the own listings answered with result false", "market_item", "",
       "market_item/Canvas/ListingWindow/Window/WithdrawButton", Ok("result", "false"),
       MarketScreenSupport::WithdrawalFailedMessage, "出品を取り消しました。",
       "market_item/Canvas/ListingWindow"},
      {"a listing answered NG", "market_listing", "",
       "market_listing/Canvas/ListingWindow/Window/ListingButton", refused,
       MarketListingInitializer::ListingFailedMessage, MarketListingInitializer::ListedMessage,
       "market_listing/Canvas/ListingWindow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record(c.body);
    std::string screen = c.screen;
    Open(screen, screen + "/Canvas/List");
    // Market items are picked by their price text, so the wait below lasts until the last item has
    // one. The other screens take the first item, and for them a list that is not empty is enough.
    const char* priceChild = screen == "market" ? "CardPriceText" : "";
    ASSERT_TRUE(StepUntil([&] {
      auto items = Items(screen);
      return !items.empty() && (!*priceChild || !ItemText(items.back(), priceChild).empty());
    }));
    Platform::GameObject* target = Items(screen)[0];
    for (Platform::GameObject* item : Items(screen)) {
      if (*c.open && ItemText(item, priceChild) == c.open) target = item;
    }
    // On the market screen the tap goes to the item's picture; on the other two, to the item
    // itself.
    TapObject(screen == "market" ? target->FindChild("RawImage") : target);
    ASSERT_TRUE(Active(c.window));
    // 100 lies within the 1 to 9999 that ListingPrice accepts, whereas an empty field would read
    // as too low.
    if (screen == "market_listing") TypePrice("100");
    const std::string action = c.action;
    // Derives the request path from the button's name; what is neither a purchase nor a withdrawal
    // is the listing button.
    const char* sends = action.find("Purchase") != std::string::npos ? "/api/user/buy/market/"
                        : action.find("Withdraw") != std::string::npos
                            ? "/api/delete/market/"
                            : "/api/user/create/market";
    // The three buy rows share one path, so the third starts from 2 and must end at 3.
    const int sent = Sent(sends);
    Tap(c.action);
    // A second tap before the outcome sends nothing.
    EXPECT_FALSE(Interactable(c.action));
    Tap(c.action);
    std::set<std::string> seen;
    NotePopupsUntilQuiet(seen, c.failure);
    EXPECT_EQ(Sent(sends), sent + 1) << "one request per tap";
    EXPECT_EQ(seen.count(c.failure), 1u);
    EXPECT_EQ(seen.count(c.success), 0u);
    Acknowledge();
    // A few frames give a late success popup or a reload the chance to show itself before the
    // checks.
    Step(5);
    EXPECT_FALSE(HasScene("popup")) << "nothing follows the failure";
    EXPECT_TRUE(Active(c.window)) << "the window stays open";
    if (screen == "market") {
      EXPECT_TRUE(HasScene("market") && !HasScene("loading")) << "no reload";
    }
    EXPECT_TRUE(Interactable(c.action)) << "pressable again after the acknowledgement";
  }
}

// A request in progress keeps its button unpressable however the window is opened again
// meanwhile; the answer held at the stub until the window has been closed and reopened.
TEST_F(RecordedAnswers, AWindowReopenedDuringARequestOffersNoSecondOne) {
  const std::string refused = R"({"status":"NG","message":"refused"})";
  struct Case {
    const char* what;
    const char* screen;
    const char* open;
    const char* action;
    const char* close;
    const char* sends;
    const char* failure;
  } cases[] = {
      {"the purchase", "market", "100", "market/Canvas/BuyWindow/Window/PurchaseButton",
       "market/Canvas/BuyWindow/Window/CloseButton", "/api/user/buy/market/",
       MarketPresenter::PurchaseFailedMessage},
      {"the withdrawal from the purchase window", "market", "20",
       "market/Canvas/BuyWindow/Window/WithdrawButton",
       "market/Canvas/BuyWindow/Window/CloseButton", "/api/delete/market/",
       MarketScreenSupport::WithdrawalFailedMessage},
      {"the withdrawal from the own listings", "market_item", "",
       "market_item/Canvas/ListingWindow/Window/WithdrawButton",
       "market_item/Canvas/ListingWindow/Window/BackButton", "/api/delete/market/",
       MarketScreenSupport::WithdrawalFailedMessage},
      {"the listing", "market_listing", "",
       "market_listing/Canvas/ListingWindow/Window/ListingButton",
       "market_listing/Canvas/ListingWindow/Window/BackButton", "/api/user/create/market",
       MarketListingInitializer::ListingFailedMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record(refused);
    {
      std::lock_guard<std::mutex> lock(mutex);
      // A fresh gate for each case, set before the tap because Answer picks it up when the request
      // arrives.
      gate = std::make_shared<Corvel::Testing::Gate>();
    }
    // A failed ASSERT below leaves the test before gate->Open() is reached; the guard is there so
    // that a held answer does not wait on.
    Corvel::Testing::OpenAtExit openAtExit{gate};
    std::string screen = c.screen;
    Open(screen, screen + "/Canvas/List");
    const char* priceChild = screen == "market" ? "CardPriceText" : "";
    ASSERT_TRUE(StepUntil([&] {
      auto items = Items(screen);
      return !items.empty() && (!*priceChild || !ItemText(items.back(), priceChild).empty());
    }));
    // Used for the first opening and for the reopening, so both reach the same item. The price is
    // typed again each time, so a missing price cannot be what disables the listing button.
    auto openWindow = [&] {
      Platform::GameObject* target = Items(screen)[0];
      for (Platform::GameObject* item : Items(screen)) {
        if (*c.open && ItemText(item, priceChild) == c.open) target = item;
      }
      TapObject(screen == "market" ? target->FindChild("RawImage") : target);
      if (screen == "market_listing") TypePrice("100");
    };
    openWindow();
    const int before = Sent(c.sends);
    const int arrived = ActionsArrived();
    Tap(c.action);
    // Closing the window earlier could miss the case under test: the request has to be at the
    // stub, with its answer held, before the window closes.
    ASSERT_TRUE(StepUntil([&] { return ActionsArrived() == arrived + 1; }));
    ASSERT_TRUE(Find(c.close)) << c.close;
    Tap(c.close);
    openWindow();
    EXPECT_FALSE(Interactable(c.action)) << "the reopened window offers a second request";
    Tap(c.action);
    Step(5);
    // Arrivals are counted ahead of the gate, so a second request would show here even though its
    // answer is held. The Sent check after the outcome covers the whole case again.
    EXPECT_EQ(ActionsArrived(), arrived + 1);
    gate->Open();
    std::set<std::string> seen;
    NotePopupsUntilQuiet(seen, c.failure);
    EXPECT_EQ(seen.count(c.failure), 1u);
    Acknowledge();
    Step(5);
    EXPECT_EQ(Sent(c.sends), before + 1);
    EXPECT_TRUE(Interactable(c.action)) << "pressable again after the acknowledgement";
    // Stub threads read the pointer under this mutex, so it is cleared under it too.
    std::lock_guard<std::mutex> lock(mutex);
    gate.reset();
  }
}

TEST_F(RecordedAnswers, AListingWhoseCardIsMissingShowsAPlaceholderAndItsIdLoggedOnce) {
  // Two loads, because the log line must appear once over both of them, not once per load.
  for (int load = 0; load < 2; ++load) {
    Open("market", "market/Canvas/List");
    ASSERT_TRUE(StepUntil([&] {
      auto items = Items("market");
      // All three listings must be there: one with an unknown card keeps its place instead of
      // being dropped.
      return items.size() == 3 && !ItemText(items[2], "CardPriceText").empty();
    }));
    Platform::GameObject* missing = Items("market")[2];
    EXPECT_EQ(ItemText(missing, "CardNameText"), "zz-missing");
    EXPECT_EQ(ItemText(missing, "CardPriceText"), "5");
    auto* picture = missing->FindChild("RawImage")->GetComponent<Platform::RawImage>();
    ASSERT_TRUE(picture->Texture());
    EXPECT_EQ(picture->Texture()->Width(), 654);
    // The item answers taps once its own set-up has run to the end; tapped until the window opens.
    ASSERT_TRUE(StepUntil([&] {
      if (!Active("market/Canvas/BuyWindow")) TapObject(missing->FindChild("RawImage"));
      return Active("market/Canvas/BuyWindow");
    }));
    EXPECT_EQ(TextOf("market/Canvas/BuyWindow/Window/CardName"), "zz-missing");
    // The unknown card leaves its neighbours alone: m1 still shows the catalogue's name and stars.
    EXPECT_EQ(ItemText(Items("market")[0], "CardNameText"), "青木(星3)");
  }
  int lines = 0;
  // Adds 1 for each log entry that mentions the id, over both loads together.
  for (auto& e : logs) lines += e.message.find("zz-missing") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

}  // namespace
