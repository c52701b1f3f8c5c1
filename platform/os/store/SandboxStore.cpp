/*
 * Plays an app store inside the engine's frame loop. Initialize turns the configured products into
 * a Session, the handle through which the app starts and confirms purchases. StartPurchase marks
 * one purchase as in flight, Decide ends it, and Fail or Deliver carries the outcome to the
 * listener. Those callbacks wait in one queue that Pump empties in order, on a later frame. Paid
 * and deferred purchases live in unfinished_; each change to that list is followed by Save, which
 * must come before the Queue call that depends on it, since a queued entry waits for the latest
 * write known at that moment.
 */
#include "platform/os/store/SandboxStore.h"

#include <exception>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/CacheDirectory.h"
#include "platform/os/Uuid.h"
#include "platform/os/store/SandboxSheet.h"

namespace Platform {

using nlohmann::json;

// One successful initialization: the controller and the extensions the app was handed. It
// outlives the store only as an inert handle (the store's liveness flag says so).
class SandboxStore::Session : public StoreController, public StoreExtensions {
 public:
  // The app may keep this object after the store is gone, so store_ must not be followed before
  // Store() has checked the flag. The products are owned here, which lets Products() go on
  // answering after the shutdown.
  Session(SandboxStore& store, std::vector<Product> products)
      : store_(&store), alive_(store.alive_), products_(std::move(products)) {}

  const ProductCollection& Products() const override { return products_; }
  // Just the id is passed on. StartPurchase looks the product up again in this session's own list,
  // so changes the caller made to its copy have no effect, and an older session still buys from
  // the list it was given.
  void InitiatePurchase(const Product& product) override {
    if (SandboxStore* s = Store("start a purchase")) s->StartPurchase(*this, product.id);
  }
  void ConfirmPendingPurchase(const Product& purchase) override {
    if (SandboxStore* s = Store("confirm a purchase")) s->Confirm(purchase);
  }
  std::string StoreName() const override {
    SandboxStore* s = Store(nullptr);
    return s ? s->options_.storeName : std::string();
  }
  std::string LastStoreErrorCode() const override {
    SandboxStore* s = Store(nullptr);
    return s ? s->lastErrorCode_ : std::string();
  }
  std::string LastStoreErrorMessage() const override {
    SandboxStore* s = Store(nullptr);
    return s ? s->lastErrorMessage_ : std::string();
  }

 private:
  // Gives the store, or null once its flag has expired. Actions pass a text and get an error in
  // the log; the getters pass null and quietly return an empty string.
  SandboxStore* Store(const char* action) const {
    if (!alive_.expired()) return store_;
    if (action) Log::Error(std::string("store: cannot ") + action + ": the store has shut down");
    return nullptr;
  }

  SandboxStore* store_;
  std::weak_ptr<bool> alive_;
  ProductCollection products_;
};

namespace {

// What the sandbox says for a failure it was told to give, as a store would word it.
std::string CodeFor(PurchaseFailureReason reason) {
  // Upper-cases ASCII letters by hand, so the result does not depend on the locale, and keeps the
  // underscores: "payment_declined" becomes "SANDBOX_PAYMENT_DECLINED".
  std::string code = "SANDBOX_";
  for (char c : ReasonName(reason)) code += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  return code;
}

std::string MessageFor(PurchaseFailureReason reason) {
  // There is no default label, so a compiler can warn when a new reason has no text here. Unknown
  // leaves the switch and takes the general sentence at the end.
  switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable:
      return "Purchasing is switched off on this device.";
    case PurchaseFailureReason::ExistingPurchasePending:
      return "An earlier purchase is still being processed.";
    case PurchaseFailureReason::ProductUnavailable:
      return "The product is not available in this store.";
    case PurchaseFailureReason::SignatureInvalid:
      return "The purchase signature could not be verified.";
    case PurchaseFailureReason::UserCancelled:
      return "The user cancelled the purchase.";
    case PurchaseFailureReason::PaymentDeclined:
      return "The payment was declined.";
    case PurchaseFailureReason::DuplicateTransaction:
      return "The transaction was already processed.";
    case PurchaseFailureReason::Unknown:
      break;
  }
  return "The store could not complete the purchase (sandbox: an unknown error was chosen).";
}

}  // namespace

bool SandboxStore::IsKnownStore(const std::string& name) {
  return name == StoreNames::GooglePlay || name == StoreNames::AppleAppStore;
}

SandboxStore::Options SandboxStore::OptionsFromSettings(Mode mode) {
  Options options;
  options.mode = mode;
  // An empty setting leaves the default store name in place. The name is not checked here;
  // Initialize refuses one the sandbox does not play.
  if (std::string store = Settings::Get("store"); !store.empty()) options.storeName = store;
  if (std::string keyFile = Settings::Get("store_key"); keyFile.empty()) {
    Log::Error(
        "store: no signing key is given (--store-key); receipts go out unsigned and "
        "servers refuse them");
  } else {
    try {
      // The assignment happens only if the key could be read. When FromFile throws, the default
      // signer stays, so the pointer is not null when Decide uses it without a check.
      options.signer = std::make_shared<ReceiptSigner>(ReceiptSigner::FromFile(keyFile));
    } catch (const std::exception& e) {
      Log::Error(std::string("store: ") + e.what() +
                 "; until then receipts go out unsigned and servers refuse them");
    }
  }
  // This stands outside the try blocks on purpose of the contract: without a cache directory the
  // exception goes to the caller, whereas a bad key or product file is logged and the options are
  // still returned.
  options.stateFile = CacheDirectory::Path() + "/" + StateFileName;
  std::string productsFile = Settings::Get("store_products");
  if (productsFile.empty()) {
    Log::Warning("store: no product setup is given (--store-products); the sandbox sells nothing");
  } else {
    try {
      options.products = SandboxProducts::FromFile(productsFile);
    } catch (const std::exception& e) {
      Log::Error(std::string("store: ") + e.what() +
                 "; the sandbox sells nothing until --store-products names a readable setup");
    }
  }
  return options;
}

// unfinished_ reads options_.stateFile after options has been moved from, which works because
// options_ is declared before it in the class. Keep that order. The file is loaded here, before
// any purchase can be checked against it.
SandboxStore::SandboxStore(Engine& engine, Options options)
    : engine_(engine), options_(std::move(options)), unfinished_(options_.stateFile) {
  pumpId_ = engine_.AddPump([this] { Pump(); });
  LoadOnce();
}

SandboxStore::~SandboxStore() {
  *alive_ = false;
  // The pump captures this, so it goes first and the engine cannot call into a store being torn
  // down. The sheet follows while the engine still exists, and the drain lets writes already
  // handed over reach the disk.
  engine_.RemoveService(pumpId_);
  sheet_.reset();
  writer_.Drain();
}

// The raw pointer is given out only while the listener's token lives. Before the first Initialize
// the token is empty, which counts as expired, so the result is null then too. Callers ask at
// delivery time, not when they queue.
StoreListener* SandboxStore::Listener() const {
  return listenerAlive_.expired() ? nullptr : listener_;
}

// Stamps the entry with the current frame, the current initialization and the latest write. A
// write started afterwards does not hold it back.
void SandboxStore::Queue(std::function<void()> run, bool ofThisInitialization) {
  deliveries_.push_back({engine_.FrameCount(), ofThisInitialization ? generation_ : 0, lastWrite_,
                         std::move(run)});
}

void SandboxStore::Pump() {
  // Removes finished writes and logs the error of a failed one, once, as its job is dropped in the
  // same pass.
  std::erase_if(writes_, [](const std::shared_ptr<BackgroundWorker::Job>& job) {
    if (!job->IsDone()) return false;
    if (std::exception_ptr error = job->Error()) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        Log::Error(std::string("store: cannot keep the unfinished purchases: ") + e.what() +
                   "; they are delivered again only while the app runs: free disk space or make "
                   "the cache directory writable");
      }
    }
    return true;
  });
  if (sheet_) sheet_->Animate();
  // In order; what a callback queues waits for the next frame.
  while (!deliveries_.empty()) {
    Delivery& next = deliveries_.front();
    // Entries of an older initialization are dropped before the frame and write checks, so a stale
    // one cannot hold up those behind it.
    if (next.generation != 0 && next.generation != generation_) {
      deliveries_.pop_front();
      continue;
    }
    // An entry queued on frame 10 runs on frame 11 at the earliest. As this breaks instead of
    // skipping, whatever is behind it waits too, which keeps OnInitialized ahead of the purchases
    // queued after it.
    if (next.queuedFrame >= engine_.FrameCount()) break;
    // A write that failed is done as well, so a full disk delays a delivery but does not block it
    // for good.
    if (next.after && !next.after->IsDone()) break;
    // The callback is moved out and its entry removed before the call, because it may queue more
    // entries or initialize again while it runs.
    std::function<void()> run = std::move(next.run);
    deliveries_.pop_front();
    run();
  }
}

void SandboxStore::LoadOnce() {
  if (loaded_) return;
  loaded_ = true;
  UnfinishedPurchases::LoadResult r = unfinished_.Load();
  if (!r.damaged) return;
  // An empty keptAside means the damaged file could not be moved. Nothing is saved from here in
  // that case, since the write would replace the one copy a person could still recover purchases
  // from.
  std::string where = r.keptAside.empty() ? "it was left in place" : "it was moved to " + r.keptAside;
  Log::Error("store: the file of unfinished purchases " + unfinished_.Path() + " is damaged (" +
             r.problem + "); " + where + ", and the " + std::to_string(unfinished_.Items().size()) +
             " purchases that could be read are kept. Purchases lost with it can be restored by "
             "hand from that file.");
  // The readable ones go into a fresh file at once, so a restart still has them.
  if (!r.keptAside.empty()) Save();
}

// The text is made on the frame thread and copied into the job, so the writer thread does not
// touch unfinished_ while the frame thread changes it. With an empty path nothing is kept on disk,
// lastWrite_ stays null and deliveries wait for no write.
void SandboxStore::Save() {
  std::string path = unfinished_.Path();
  if (path.empty()) return;
  std::string text = unfinished_.Text();
  lastWrite_ = writer_.Run([path, text] { AtomicFile::Write(path, text); });
  writes_.push_back(lastWrite_);
}

void SandboxStore::FinishWrites() {
  writer_.Drain();
}

void SandboxStore::Initialize(StoreListener& listener, const ConfigurationBuilder& configuration) {
  // The new listener and generation are set before anything can fail, so a failure is reported to
  // the new listener and older entries are dropped even then. A purchase in flight and its open
  // sheet are left alone.
  listener_ = &listener;
  listenerAlive_ = listener.AliveToken();
  ++generation_;
  session_.reset();
  const std::string& store = options_.storeName;

  // The reference to the store name is used during the call only; the queued callback captures
  // just this and the reason.
  auto fail = [this, &store](InitializationFailureReason reason, const std::string& why) {
    Log::Warning("store: initialization at " + store + " failed (" +
                 std::string(ReasonName(reason)) + "): " + why);
    Queue([this, reason] {
      if (StoreListener* l = Listener()) l->OnInitializeFailed(reason);
    });
  };
  std::string outcome = nextInit_.value_or("ok");
  nextInit_.reset();
  if (outcome != "ok") {
    // The dereference relies on SetNextInitialization, which stores nothing but "ok" or a name
    // that parses.
    fail(*ParseInitializationFailureReason(outcome), "as the automation asked");
    return;
  }
  if (!IsKnownStore(store)) {
    fail(InitializationFailureReason::AppNotKnown,
         "the sandbox plays \"GooglePlay\" or \"AppleAppStore\"; set --store to one of them");
    return;
  }
  std::vector<Product> products;
  std::size_t sold = 0;
  std::string missing;
  for (const ProductDefinition& d : configuration.Products()) {
    Product p;
    p.id = d.id;
    p.storeSpecificId = d.IdAt(store);
    p.type = d.type;
    // The lookup uses the id at this store, not the app-wide one. A product without a setup stays
    // in the list, so the app can still see it, and its store id goes into the warning.
    if (const ProductMetadata* m = options_.products.Find(store, p.storeSpecificId)) {
      p.metadata = *m;
      p.availableToPurchase = true;
      ++sold;
    } else {
      missing += (missing.empty() ? "" : ", ") + p.storeSpecificId;
    }
    products.push_back(std::move(p));
  }
  if (sold == 0) {
    fail(InitializationFailureReason::NoProductsAvailable,
         "none of the configured products is in the store's product setup (" +
             (missing.empty() ? std::string("none was configured") : missing) +
             "); add them to the file of --store-products");
    return;
  }
  if (!missing.empty()) Log::Warning("store: " + store + " does not sell " + missing);

  // One object serves as both controller and extensions. The queued callback holds its own
  // reference, and the session points back with a raw pointer, so the two do not keep each other
  // alive.
  session_ = std::make_shared<Session>(*this, std::move(products));
  std::shared_ptr<Session> session = session_;
  Queue([this, session] {
    if (StoreListener* l = Listener()) l->OnInitialized(session, session);
  });
  // Payments that went through meanwhile, then every unfinished purchase, oldest first.
  bool changed = false;
  // A deferred purchase becomes paid at the next successful initialization of the same store; the
  // early returns above leave it deferred.
  for (UnfinishedPurchase& p : unfinished_.Items()) {
    if (p.store == store && p.state == UnfinishedPurchase::State::Deferred) {
      p.state = UnfinishedPurchase::State::Paid;
      changed = true;
    }
  }
  // Saving before the loop below makes those deliveries wait until the new state is written.
  if (changed) Save();
  for (const UnfinishedPurchase& p : unfinished_.Items()) {
    if (p.store != store) continue;
    // Captures the transaction id, not a reference, because the list can change before the
    // callback runs. Deliver looks it up again.
    Queue([this, tx = p.transactionId] { Deliver(tx); });
  }
}

void SandboxStore::StartPurchase(const Session& session, const std::string& productId) {
  const Product* product = session.Products().WithId(productId);
  if (!product || !product->availableToPurchase) {
    Fail(productId, PurchaseFailureReason::ProductUnavailable, "SANDBOX_ITEM_UNAVAILABLE",
         "The product '" + productId + "' is not sold by " + options_.storeName + ".");
    return;
  }
  // A single purchase can be in flight, whatever the product, as inFlight_ and sheet_ each hold
  // one.
  if (inFlight_) {
    Fail(productId, PurchaseFailureReason::ExistingPurchasePending, "SANDBOX_PURCHASE_IN_PROGRESS",
         "Another purchase ('" + *inFlight_ + "') is still being decided.");
    return;
  }
  if (unfinished_.HasFor(options_.storeName, productId)) {
    Fail(productId, PurchaseFailureReason::ExistingPurchasePending, "SANDBOX_ITEM_NOT_FINISHED",
         "An earlier purchase of '" + product->storeSpecificId + "' has not been finished yet.");
    return;
  }
  inFlight_ = productId;
  // The automation's choice wins over the mode. The refusals above return before this line, so a
  // refused attempt does not use the choice up. With "payment_declined" set in Sheet mode, no
  // sheet opens: a call on frame 10 is decided on frame 11 at the earliest and reported on frame
  // 12.
  std::string outcome = nextPurchase_.value_or(options_.mode == Mode::Sheet ? "sheet" : "complete");
  nextPurchase_.reset();
  Log::Info("store: purchase of '" + productId + "' started (" + outcome + ")");
  if (outcome != "sheet") {
    // The store's side of the purchase: it ends even when the app initializes again meanwhile.
    Queue([this, outcome] { Decide(outcome); }, false);
    return;
  }
  SandboxSheet::Content content{options_.storeName, product->metadata.localizedTitle,
                                product->metadata.localizedPriceString};
  // The sheet's objects last until the end of the frame, so a button handler can run after the
  // store is destroyed. It checks this token before it touches the store.
  std::weak_ptr<bool> alive = alive_;
  auto answer = [this, alive](const char* outcome) {
    return [this, alive, outcome] {
      if (!alive.expired()) Decide(outcome);
    };
  };
  sheet_ = std::make_unique<SandboxSheet>(engine_, content, answer("complete"),
                                          answer("user_cancelled"));
}

// Without an open sheet nothing happens, so this cannot settle a purchase that is waiting in the
// queue for its automatic outcome.
void SandboxStore::AcceptSheet() {
  if (sheet_) Decide("complete");
}

void SandboxStore::CancelSheet() {
  if (sheet_) Decide("user_cancelled");
}

void SandboxStore::Decide(const std::string& outcome) {
  // The first answer clears inFlight_, so a second one for the same purchase ends here. The id is
  // copied first, as the reset destroys it.
  if (!inFlight_) return;
  std::string productId = *inFlight_;
  inFlight_.reset();
  sheet_.reset();
  if (outcome == "complete" || outcome == "pending") {
    // The session may have been replaced, or be null after a failed initialization, since the
    // purchase began. The app-wide id then serves as the store's id too.
    const Product* product = session_ ? session_->Products().WithId(productId) : nullptr;
    UnfinishedPurchase p;
    p.store = options_.storeName;
    p.productId = productId;
    p.storeProductId = product ? product->storeSpecificId : productId;
    p.transactionId = Uuid::NewV4();
    p.receipt = options_.signer->Receipt(p.store, p.transactionId, p.storeProductId);
    p.state = outcome == "complete" ? UnfinishedPurchase::State::Paid
                                    : UnfinishedPurchase::State::Deferred;
    std::string tx = p.transactionId;
    unfinished_.Add(std::move(p));
    // Paid: on disk before the app, the automation or a log line can tell.
    Save();
    // Save merely hands the text to the writer thread; the drain is what makes the frame wait for
    // it.
    writer_.Drain();
    if (outcome == "pending") {
      Log::Info("store: the purchase of '" + productId + "' (" + tx +
                ") is pending at the store; it is delivered at the next initialization");
      return;
    }
    // If a newer initialization drops this entry, the record is still in unfinished_, and a
    // successful one queues its own delivery for it.
    Queue([this, tx] { Deliver(tx); });
    return;
  }
  PurchaseFailureReason reason =
      ParsePurchaseFailureReason(outcome).value_or(PurchaseFailureReason::Unknown);
  Fail(productId, reason, CodeFor(reason), MessageFor(reason));
}

void SandboxStore::Fail(const std::string& productId, PurchaseFailureReason reason,
                        std::string code, std::string message) {
  // Stored before the callback is queued, so the listener can read both through StoreExtensions
  // inside OnPurchaseFailed.
  lastErrorCode_ = std::move(code);
  lastErrorMessage_ = std::move(message);
  Log::Info("store: purchase of '" + productId + "' failed (" + std::string(ReasonName(reason)) +
            "; " + lastErrorCode_ + ")");
  Product product;
  // An id the latest session does not know still gets a product carrying that id, so the app can
  // tell which request failed.
  if (const Product* known = session_ ? session_->Products().WithId(productId) : nullptr) {
    product = *known;
  } else {
    product.id = productId;
    product.storeSpecificId = productId;
  }
  Queue([this, product, reason] {
    if (StoreListener* l = Listener()) l->OnPurchaseFailed(product, reason);
  });
}

Product SandboxStore::ProductFor(const UnfinishedPurchase& purchase) const {
  Product p;
  if (const Product* known = session_ ? session_->Products().WithId(purchase.productId) : nullptr) {
    p = *known;
  } else {
    p.id = purchase.productId;
    p.storeSpecificId = purchase.storeProductId;
  }
  // These come from the purchase record, because Initialize fills in neither for the products of a
  // session.
  p.receipt = purchase.receipt;
  p.transactionId = purchase.transactionId;
  return p;
}

void SandboxStore::Deliver(const std::string& transactionId) {
  const UnfinishedPurchase* found = unfinished_.Find(transactionId);
  if (!found || found->state != UnfinishedPurchase::State::Paid) return;  // finished meanwhile
  StoreListener* listener = Listener();
  if (!listener) {
    Log::Info("store: purchase " + transactionId +
              " completed with no listener left; it is delivered at the next initialization");
    return;
  }
  Product purchase = ProductFor(*found);
  // The listener may start purchases or initialize again inside the call: `found` is not used
  // past this point.
  PurchaseProcessingResult result = listener->ProcessPurchase(purchase);
  // The app may have confirmed the purchase inside the call. Remove then finds nothing, and the
  // second save is skipped.
  if (result == PurchaseProcessingResult::Complete) {
    if (unfinished_.Remove(transactionId)) Save();
    Log::Info("store: purchase " + transactionId + " of '" + purchase.id + "' finished");
  } else {
    Log::Info("store: purchase " + transactionId + " of '" + purchase.id +
              "' is pending until the app confirms it");
  }
}

void SandboxStore::Confirm(const Product& purchase) {
  // A product taken from Products() instead of ProcessPurchase has no transaction id and is turned
  // away here.
  if (purchase.transactionId.empty() || !unfinished_.Remove(purchase.transactionId)) {
    Log::Warning("store: confirmed a purchase the store does not hold ('" + purchase.id +
                 "', transaction '" + purchase.transactionId + "'); nothing to do");
    return;
  }
  // This write is not waited for. If the process ends before it lands, the file still holds the
  // purchase and it is delivered again, so the app must cope with a repeat.
  Save();
  Log::Info("store: purchase " + purchase.transactionId + " of '" + purchase.id + "' confirmed");
}

std::string SandboxStore::CheckPurchaseOutcome(std::string_view outcome) {
  if (outcome == "complete" || outcome == "pending" || outcome == "sheet" ||
      ParsePurchaseFailureReason(outcome)) {
    return "";
  }
  return "\"next\" is \"complete\", \"pending\", \"sheet\" or a failure reason "
         "(purchasing_unavailable, existing_purchase_pending, product_unavailable, "
         "signature_invalid, user_cancelled, payment_declined, duplicate_transaction, unknown), "
         "not \"" + std::string(outcome) + "\"";
}

std::string SandboxStore::CheckInitializationOutcome(std::string_view outcome) {
  if (outcome == "ok" || ParseInitializationFailureReason(outcome)) return "";
  return "\"init\" is \"ok\" or a failure reason (purchasing_unavailable, "
         "no_products_available, app_not_known), not \"" + std::string(outcome) + "\"";
}

std::string SandboxStore::SetNextPurchase(std::string_view outcome) {
  std::string error = CheckPurchaseOutcome(outcome);
  // A rejected outcome leaves an earlier choice in force; a valid one replaces it.
  if (error.empty()) nextPurchase_ = std::string(outcome);
  return error;
}

std::string SandboxStore::SetNextInitialization(std::string_view outcome) {
  std::string error = CheckInitializationOutcome(outcome);
  if (error.empty()) nextInit_ = std::string(outcome);
  return error;
}

json SandboxStore::Describe() const {
  json unfinished = json::array();
  for (const UnfinishedPurchase& p : unfinished_.Items()) {
    unfinished.push_back({{"product_id", p.productId},
                          {"transaction_id", p.transactionId},
                          {"state", UnfinishedPurchases::StateName(p.state)}});
  }
  auto orNull = [](const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); };
  // The JSON library turns a brace list of pairs that each start with a string into an object, so
  // every entry here must keep that shape or the result becomes an array.
  return json{{"store", options_.storeName},
              {"next", orNull(nextPurchase_)},
              {"init", orNull(nextInit_)},
              {"initialized", session_ != nullptr},
              {"sheet", SheetOpen()},
              {"purchasing", orNull(inFlight_)},
              {"unfinished", unfinished}};
}

}  // namespace Platform
