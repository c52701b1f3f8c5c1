// The sandbox store over a real file in a temporary directory, driven frame by frame: what the
// listener hears and when, receipts, unfinished purchases across restarts, failures with the
// store's own code and message, a decided purchase on disk before anyone hears of it, and a
// damaged file of unfinished purchases.
#include <gmock/gmock.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/os/store/Purchasing.h"
#include "platform/os/store/SandboxStore.h"
#include "tests/platform/os/store/RecordingListener.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Platform::InitializationFailureReason;
using Platform::Product;
using Platform::PurchaseFailureReason;
using Platform::PurchaseProcessingResult;
using Platform::SandboxStore;
using Platform::Testing::RecordingListener;
using ::testing::HasSubstr;

namespace {

// Start signs receipts with this key and SignedByTheStore checks them with the one below. The two
// must stay a pair: replacing one alone makes the receipt test fail.
const std::string kKey = CORVEL_SOURCE_DIR "/config/sandbox-store-key.pem";
const std::string kPublicKey = CORVEL_SOURCE_DIR "/config/sandbox-store-public-key.pem";

// Whether `signature` (base64) is the store's Ed25519 signature of `payload`.
bool SignedByTheStore(const std::string& payload, const std::string& signature) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(kPublicKey.c_str(), "rb"),
                                                          &std::fclose);
  // A missing key file counts as "not signed". That return is also safe for the closer, because
  // unique_ptr does not call its deleter on null.
  if (!file) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  std::vector<unsigned char> raw(signature.size());
  // Base64 turns four characters into at most three bytes, so a buffer as long as the text is
  // large enough. EVP_DecodeBlock counts padding as decoded bytes: a 64-byte signature is 88
  // characters and gives 66. Hence the check for at least 64 here and the fixed 64 below;
  // malformed text gives -1 and fails the same check.
  int length = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(signature.data()),
                               static_cast<int>(signature.size()));
  if (!key || length < 64) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  // Ed25519 takes no separate digest, so the digest type is null and the payload is verified in
  // one call. OpenSSL can answer 0 or a negative number on failure, so only an exact 1 counts as a
  // match.
  return EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(context.get(), raw.data(), 64,
                          reinterpret_cast<const unsigned char*>(payload.data()),
                          payload.size()) == 1;
}

// Each test gets its own engine, directory, state file and error list. The store is made by Start
// rather than SetUp, so a test can put a file in place first or restart the store halfway through.
class SandboxStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "corvel-store-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so it needs a writable string,
    // and the path may be copied into dir only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    stateFile = (dir / SandboxStore::StateFileName).string();
    // Only Error entries are kept, so tests can count them. The lambda holds this, so it has to be
    // removed before the fixture goes away, which TearDown does.
    logListener = Platform::Log::AddListener([this](const Platform::LogEntry& e) {
      if (e.kind == Platform::LogKind::Error) errors.push_back(e.message);
    });
    // Three kinds of product, seen against the catalogue in Start: app.one is sold in both stores,
    // app.four has an id for both but is listed only under GooglePlay, and app.unsold is listed in
    // neither.
    config.AddProduct("app.one", Platform::ProductType::Consumable,
                      {{"GooglePlay", "and.one"}, {"AppleAppStore", "ios.one"}});
    config.AddProduct("app.four", Platform::ProductType::Consumable,
                      {{"GooglePlay", "and.four"}, {"AppleAppStore", "ios.four"}});
    config.AddProduct("app.unsold", Platform::ProductType::Consumable,
                      {{"GooglePlay", "and.unsold"}});
  }
  void TearDown() override {
    // The store goes first, while the log listener and the directory it writes to still exist.
    store.reset();
    Platform::Log::RemoveListener(logListener);
    fs::remove_all(dir);
  }

  // A store as start-up makes it; a second call is a restart of the app over the same file.
  SandboxStore& Start(const std::string& storeName = "GooglePlay",
                      SandboxStore::Mode mode = SandboxStore::Mode::Automatic) {
    // The old store must be gone before the new one is built. Assigning over it would construct
    // the new store while the old one was still alive on the same state file.
    store.reset();
    SandboxStore::Options options;
    options.storeName = storeName;
    options.stateFile = stateFile;
    options.mode = mode;
    options.signer =
        std::make_shared<Platform::ReceiptSigner>(Platform::ReceiptSigner::FromFile(kKey));
    // ios.four is left out on purpose for the tests: a product can be configured for a store and
    // still not be available there.
    options.products = Platform::SandboxProducts::FromText(R"js({
      "GooglePlay": {"and.one": {"title": "One", "price": "¥160"},
                     "and.four": {"title": "Four", "price": "¥610"}},
      "AppleAppStore": {"ios.one": {"title": "One (iOS)", "price": "¥160"}}})js");
    store = std::make_unique<SandboxStore>(engine, std::move(options));
    return *store;
  }
  // Frames with every file write finished in between, so deliveries that wait for one are due.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      store->FinishWrites();
      engine.Frame();
    }
    // The last frame may itself have queued a write, so one more wait lets a test read the file
    // straight after Frames returns.
    store->FinishWrites();
  }
  void Buy(RecordingListener& l, const std::string& id) {
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // fails at its own checks.
    ASSERT_TRUE(l.controller) << "not initialized";
    const Product* p = l.controller->Products().WithId(id);
    ASSERT_NE(p, nullptr) << id;
    l.controller->InitiatePurchase(*p);
  }
  json FileContent() {
    // No file yet reads as an empty list, so tests can ask for the number of purchases without
    // caring whether anything was ever written.
    if (!fs::exists(stateFile)) return json{{"purchases", json::array()}};
    std::ifstream in(stateFile);
    return json::parse(in);
  }

  Platform::Engine engine;
  fs::path dir;
  std::string stateFile;
  Platform::ConfigurationBuilder config;
  std::unique_ptr<SandboxStore> store;
  std::vector<std::string> errors;
  std::uint64_t logListener = 0;
};

TEST_F(SandboxStoreTest, InitializationAnswersOnALaterFrameWithTheChosenStoresProducts) {
  struct Case {
    const char* store;
    const char* storeId;
    const char* title;
    bool fourSold;
  };
  // The second round restarts over the same state file, which is harmless because no purchase is
  // made here.
  for (const Case& c : {Case{"GooglePlay", "and.one", "One", true},
                        Case{"AppleAppStore", "ios.one", "One (iOS)", false}}) {
    SCOPED_TRACE(c.store);
    Start(c.store);
    RecordingListener l;
    store->Initialize(l, config);
    EXPECT_TRUE(l.events.empty()) << "answered inside the call";
    Frames(1);
    ASSERT_EQ(l.events, std::vector<std::string>{"initialized"});
    EXPECT_EQ(l.extensions->StoreName(), c.store);
    const Product* one = l.controller->Products().WithId("app.one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->storeSpecificId, c.storeId);
    EXPECT_EQ(one->metadata.localizedTitle, c.title);
    EXPECT_EQ(one->metadata.localizedPriceString, "¥160");
    EXPECT_TRUE(one->availableToPurchase);
    EXPECT_FALSE(one->HasReceipt());
    EXPECT_EQ(l.controller->Products().WithId(c.storeId), one) << "found by the store's id too";
    EXPECT_EQ(l.controller->Products().WithId("app.four")->availableToPurchase, c.fourSold);
    // All three configured products are listed, including app.unsold: what the store does not sell
    // is marked unavailable, not dropped.
    EXPECT_EQ(l.controller->Products().All().size(), 3u);
    EXPECT_EQ(l.controller->Products().WithId("app.none"), nullptr);
  }
}

TEST_F(SandboxStoreTest, ACompletedPurchaseCarriesASignedReceiptWithAFreshTransactionId) {
  Start();
  RecordingListener l;
  store->Initialize(l, config);
  Frames(1);
  Buy(l, "app.one");
  Frames(3);
  Buy(l, "app.four");
  Frames(3);
  ASSERT_EQ(l.events, (std::vector<std::string>{"initialized", "purchase app.one",
                                                "purchase app.four"}));
  std::vector<std::string> ids;
  for (const Product& p : l.purchases) {
    json receipt = json::parse(p.receipt);
    // The payload is JSON text held as a string inside the receipt. The signature covers exactly
    // those bytes, so it is checked before parsing; parsing and writing it out again could change
    // spacing or key order.
    const std::string payloadText = receipt["payload"].get<std::string>();
    EXPECT_TRUE(SignedByTheStore(payloadText, receipt["signature"].get<std::string>()))
        << p.receipt;
    std::string forged = payloadText;
    // Only the product id changes, so the forged payload is still well formed and nothing but the
    // signature can give it away. If the id were not in the payload, replace would throw and the
    // test would fail.
    forged.replace(forged.find(p.storeSpecificId), p.storeSpecificId.size(), "and.sevens");
    EXPECT_FALSE(SignedByTheStore(forged, receipt["signature"].get<std::string>()));
    json payload = json::parse(payloadText);
    EXPECT_EQ(payload["store"], "GooglePlay");
    EXPECT_EQ(payload["transaction_id"], p.transactionId);
    EXPECT_EQ(payload["product_id"], p.storeSpecificId);
    EXPECT_EQ(p.transactionId.size(), 36u);
    ids.push_back(p.transactionId);
  }
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_EQ(l.purchases[1].metadata.localizedTitle, "Four");
  // Answered Complete: the store holds nothing any more.
  EXPECT_EQ(FileContent()["purchases"].size(), 0u);
  EXPECT_TRUE(store->Unfinished().Items().empty());
}

TEST_F(SandboxStoreTest, APendingPurchaseIsDeliveredAfterARestartUntilItIsConfirmed) {
  Start();
  RecordingListener first;
  first.answer = PurchaseProcessingResult::Pending;
  store->Initialize(first, config);
  Frames(1);
  Buy(first, "app.four");
  Frames(3);
  ASSERT_EQ(first.purchases.size(), 1u);
  // A copy, because the first listener's vector may grow later, and these values are compared with
  // what the restarted store delivers.
  const Product bought = first.purchases[0];
  ASSERT_EQ(FileContent()["purchases"].size(), 1u);
  EXPECT_EQ(FileContent()["purchases"][0]["transaction_id"], bought.transactionId);
  // The same product cannot be bought again while its purchase is unfinished.
  Buy(first, "app.four");
  Frames(2);
  EXPECT_EQ(first.events.back(), "failed app.four existing_purchase_pending");

  // A restart of the app: the new store reads the file and delivers the purchase again, after
  // OnInitialized, with the same receipt.
  Start();
  RecordingListener second;
  second.answer = PurchaseProcessingResult::Pending;
  store->Initialize(second, config);
  Frames(2);
  ASSERT_EQ(second.events, (std::vector<std::string>{"initialized", "purchase app.four"}));
  EXPECT_EQ(second.purchases[0].transactionId, bought.transactionId);
  EXPECT_EQ(second.purchases[0].receipt, bought.receipt);
  EXPECT_EQ(second.purchases[0].metadata.localizedTitle, "Four");

  // No frame runs between the confirmation and the check: waiting for the writer is enough for the
  // purchase to leave the file.
  second.controller->ConfirmPendingPurchase(second.purchases[0]);
  store->FinishWrites();
  EXPECT_EQ(FileContent()["purchases"].size(), 0u);
  // Confirming twice is harmless.
  second.controller->ConfirmPendingPurchase(second.purchases[0]);

  Start();
  RecordingListener third;
  // The third store has only the file to go by, so a lone "initialized" shows that the
  // confirmation outlived the restart.
  store->Initialize(third, config);
  Frames(2);
  EXPECT_EQ(third.events, std::vector<std::string>{"initialized"});
  // The message is streamed only when the expectation fails, and then the list is not empty, so
  // front() is valid.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SandboxStoreTest, APurchaseLeftPendingByTheStoreArrivesAtTheNextInitialization) {
  Start();
  RecordingListener l;
  store->Initialize(l, config);
  Frames(1);
  store->SetNextPurchase("pending");
  Buy(l, "app.one");
  // More frames than a completed purchase is given elsewhere, so silence here means it was held
  // back and not merely late.
  Frames(5);
  EXPECT_EQ(l.events, std::vector<std::string>{"initialized"});
  ASSERT_EQ(store->Describe()["unfinished"].size(), 1u);
  EXPECT_EQ(store->Describe()["unfinished"][0]["state"], "deferred");
  // Next purchases complete again (the choice is used once).
  Buy(l, "app.four");
  Frames(3);
  EXPECT_EQ(l.events.back(), "purchase app.four");

  RecordingListener again;
  // The same store is initialized again without a restart; that alone is enough to bring the
  // deferred purchase to the new listener.
  store->Initialize(again, config);
  Frames(2);
  EXPECT_EQ(again.events, (std::vector<std::string>{"initialized", "purchase app.one"}));
  EXPECT_TRUE(store->Unfinished().Items().empty());
  EXPECT_TRUE(l.events.size() == 2u) << "the earlier listener hears nothing more";
}

// A kill at any frame after the store has decided must not lose what the user paid: the file
// holds a purchase as soon as the store (its description, the listener) can tell of it.
TEST_F(SandboxStoreTest, ADecidedPurchaseIsOnDiskBeforeAnyoneCanTellOfIt) {
  // Both outcomes leave one unfinished purchase: "pending" because the store defers it, "complete"
  // because the listener answers Pending.
  for (const char* outcome : {"pending", "complete"}) {
    SCOPED_TRACE(outcome);
    // The first round leaves its purchase in the file. Loaded again, it would end the frame loop
    // below at once and prove nothing about the second.
    fs::remove(stateFile);
    Start();
    RecordingListener l;
    l.answer = PurchaseProcessingResult::Pending;
    store->Initialize(l, config);
    Frames(1);
    store->SetNextPurchase(outcome);
    Buy(l, "app.one");
    // Plain frames, no waiting for the writer in between: as the app runs.
    for (int i = 0; i < 5 && store->Describe()["unfinished"].empty(); ++i) engine.Frame();
    json told = store->Describe()["unfinished"];
    ASSERT_EQ(told.size(), 1u);
    // The file is read without FinishWrites, since waiting for the writer here would hide a
    // purchase told of before it was written.
    json kept = FileContent()["purchases"];
    ASSERT_EQ(kept.size(), 1u) << "the store told of a purchase that is not on disk";
    EXPECT_EQ(kept[0]["transaction_id"], told[0]["transaction_id"]);
  }
}

TEST_F(SandboxStoreTest, FailuresReachTheListenerWithTheStoresOwnCodeAndMessage) {
  Start();
  RecordingListener l;
  store->Initialize(l, config);
  Frames(1);
  const char* reasons[] = {"purchasing_unavailable", "existing_purchase_pending",
                           "product_unavailable",    "signature_invalid",
                           "user_cancelled",         "payment_declined",
                           "duplicate_transaction",  "unknown"};
  std::vector<std::string> expected{"initialized"};
  for (const char* reason : reasons) {
    // An empty answer means the choice was accepted; any other text is a refusal, as "sideways"
    // shows below. The choice holds for one purchase, so it is set anew each round.
    ASSERT_EQ(store->SetNextPurchase(reason), "");
    Buy(l, "app.one");
    Frames(2);
    expected.push_back(std::string("failed app.one ") + reason);
  }
  EXPECT_EQ(l.events, expected);
  ASSERT_EQ(l.errorCodes.size(), std::size(reasons));
  for (std::size_t i = 0; i < std::size(reasons); ++i) {
    EXPECT_FALSE(l.errorCodes[i].empty()) << reasons[i];
    EXPECT_FALSE(l.errorMessages[i].empty()) << reasons[i];
    // Each code is compared with the ones before it, so all eight must differ from one another.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(l.errorCodes[i], l.errorCodes[j]);
  }
  EXPECT_TRUE(store->Unfinished().Items().empty()) << "nothing is charged for a failure";
  EXPECT_NE(store->SetNextPurchase("sideways"), "");

  // Failures the store finds itself: a product it does not sell, and a second purchase while
  // the first is still being decided.
  Buy(l, "app.unsold");
  // No frame runs between these three calls, so app.one is still undecided when app.four is asked
  // for. The refused app.unsold does not block app.one, and the rejected "sideways" leaves it to
  // complete normally.
  Buy(l, "app.one");
  Buy(l, "app.four");
  Frames(3);
  // The events already hold the earlier failures, and the order among these three is not part of
  // the test, so only their presence is checked.
  EXPECT_THAT(l.events, ::testing::IsSupersetOf({std::string("failed app.unsold product_unavailable"),
                                                 std::string("failed app.four existing_purchase_pending"),
                                                 std::string("purchase app.one")}));
}

TEST_F(SandboxStoreTest, InitializationFailsForEachReasonAndWorksAgainAfterwards) {
  for (const char* reason : {"purchasing_unavailable", "no_products_available", "app_not_known"}) {
    SCOPED_TRACE(reason);
    Start();
    RecordingListener l;
    ASSERT_EQ(store->SetNextInitialization(reason), "");
    store->Initialize(l, config);
    Frames(2);
    EXPECT_EQ(l.events, std::vector<std::string>{std::string("init failed ") + reason});
    RecordingListener next;
    // The same store is asked again with nothing set in between: a chosen failure is used up by
    // one initialization.
    store->Initialize(next, config);
    Frames(1);
    EXPECT_EQ(next.events, std::vector<std::string>{"initialized"});
  }
  // Found by the store itself: nothing configured that it sells, and a store it cannot play.
  Start();
  Platform::ConfigurationBuilder unsold;
  // The id "x" is not in the catalogue, so nothing in this configuration can be sold. The
  // fixture's configuration also has an unsold product but initializes, because others in it are
  // sold.
  unsold.AddProduct("app.unsold", Platform::ProductType::Consumable, {{"GooglePlay", "x"}});
  RecordingListener l;
  store->Initialize(l, unsold);
  Frames(1);
  EXPECT_EQ(l.events, std::vector<std::string>{"init failed no_products_available"});
  Start("Marketplace");
  RecordingListener other;
  store->Initialize(other, config);
  Frames(1);
  EXPECT_EQ(other.events, std::vector<std::string>{"init failed app_not_known"});
  EXPECT_NE(store->SetNextInitialization("later"), "");
}

TEST_F(SandboxStoreTest, APurchaseWhoseListenerIsGoneWaitsForTheNextInitialization) {
  Start();
  auto gone = std::make_unique<RecordingListener>();
  store->Initialize(*gone, config);
  Frames(1);
  Buy(*gone, "app.one");
  gone.reset();  // the screen went away before the store answered
  Frames(3);
  // The purchase was decided with nobody to hear it, so it has to stay unfinished rather than be
  // lost or counted as completed.
  ASSERT_EQ(store->Unfinished().Items().size(), 1u);
  RecordingListener next;
  store->Initialize(next, config);
  Frames(2);
  EXPECT_EQ(next.events, (std::vector<std::string>{"initialized", "purchase app.one"}));
  EXPECT_TRUE(store->Unfinished().Items().empty());
}

TEST_F(SandboxStoreTest, InitializingAgainDropsWhatWasStillQueuedForTheEarlierOne) {
  Start();
  RecordingListener first;
  first.answer = PurchaseProcessingResult::Pending;
  store->Initialize(first, config);
  Frames(1);
  Buy(first, "app.one");
  Frames(3);
  RecordingListener a, b;
  // No frame runs between the two calls, so everything meant for a is still queued when b takes
  // its place. The Pending answer above left app.one unfinished, which gives the store something
  // it could wrongly deliver twice.
  store->Initialize(a, config);
  store->Initialize(b, config);
  Frames(3);
  EXPECT_TRUE(a.events.empty());
  EXPECT_EQ(b.events, (std::vector<std::string>{"initialized", "purchase app.one"}))
      << "delivered once, to the latest listener";
}

TEST_F(SandboxStoreTest, ADamagedFileIsMovedAsideAndEveryReadablePurchaseKept) {
  const std::string good =
      R"({"store":"GooglePlay","product_id":"app.one","store_product_id":"and.one",)"
      R"("transaction_id":"t-1","receipt":"{\"store\":\"GooglePlay\"}","state":"paid"})";
  struct Case {
    const char* name;
    std::string content;
    std::size_t kept;
  };
  // In the first case the good entry is lost too, since text cut off midway does not parse at all.
  // The second parses but has no "purchases" list. In the third, the entry with missing fields and
  // the number 7 are dropped and the good one stays.
  const Case cases[] = {
      {"not JSON", "{\"purchases\": [" + good + ", {\"trunc", 0},
      {"no list", R"({"purchase": []})", 0},
      {"one bad entry", "{\"purchases\": [" + good + R"(, {"store":"GooglePlay"}, 7]})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case expects the name damaged-1, so the file moved aside by the previous case must be
    // gone.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // Start reads it.
    std::ofstream(stateFile) << c.content;
    errors.clear();
    Start();
    // One error for the file, not one for each bad entry: the third case has two of those.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr(stateFile));
    EXPECT_THAT(errors[0], HasSubstr("damaged-1.json"));
    // The damaged bytes are kept as they were; the readable purchases are in a fresh file and
    // delivered as usual.
    std::ifstream aside(dir / "store-unfinished-purchases.damaged-1.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), c.content);
    RecordingListener l;
    l.answer = PurchaseProcessingResult::Pending;
    store->Initialize(l, config);
    Frames(2);
    EXPECT_EQ(l.purchases.size(), c.kept);
    // This holds because the listener answers Pending; a Complete answer would take the kept
    // purchase out of the file and leave 0.
    EXPECT_EQ(FileContent()["purchases"].size(), c.kept);
  }
}

TEST_F(SandboxStoreTest, PurchasingHandsTheAppsRequestToTheInstalledService) {
  Start();
  RecordingListener l;
  Platform::Purchasing::Install(nullptr);
  Platform::Purchasing::Initialize(l, config);
  EXPECT_EQ(errors.size(), 1u) << "no service: an error in the log, nothing delivered";
  // The fixture's unique_ptr still owns the store, so this shared_ptr gets a deleter that does
  // nothing; the default one would delete the store a second time.
  std::shared_ptr<SandboxStore> shared(store.get(), [](SandboxStore*) {});
  Platform::Purchasing::Install(shared);
  Platform::Purchasing::Initialize(l, config);
  Frames(1);
  // Uninstalled before TearDown destroys the store, because the shared_ptr does not keep it alive
  // and the installed service would point to a dead object.
  Platform::Purchasing::Install(nullptr);
  EXPECT_EQ(l.events, std::vector<std::string>{"initialized"});
}

}  // namespace
