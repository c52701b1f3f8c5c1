#pragma once
// The store of these machines: a stand-in for a phone's app store that plays one chosen store
// ("GooglePlay" by default) and knows each product by that store's id. Its product setup (title
// and price text of each store id) comes from a JSON file (SandboxProducts); a configured product
// it has no setup for is not sold.
//
// How a purchase is decided, in this order:
//   1. the automation's choice for the next purchase (SetNextPurchase), used once;
//   2. in Sheet mode (the window) its own purchase sheet over the screen: "購入" completes,
//      "キャンセル" (or a tap beside the sheet) cancels;
//   3. otherwise (headless) the purchase completes.
// A completed purchase gets a receipt signed with the store's own key (ReceiptSigner): its
// signed payload names the store, a fresh random transaction id and the store's id of the
// product.
//
// Unfinished purchases (paid but not yet answered Complete or confirmed, and purchases the store
// left pending) are kept in a file (Options::stateFile, written atomically) and delivered again
// through ProcessPurchase after each later initialization, as real stores do: a purchase is
// forgotten only once the app has said it is done with it. A damaged file is moved aside
// ("*.damaged-N.json", beside it) with an error in the log, and every purchase that can still be
// read from it is kept.
//
// Outcomes arrive on a frame after the call that caused them (through an engine pump), never
// inside it. The file is written on a thread of its own (a flush to disk can take long on a busy
// machine), and a purchase is delivered only once the write that keeps it is done. A purchase the
// store has just decided (paid or left pending) is written before anything else happens, the
// frame waiting for it: until then it exists nowhere but in memory, and a kill would lose a
// purchase the user has paid for. A newer
// initialization drops what was still queued for an older one (its unfinished purchases are
// delivered again by the newer one). Frame thread only; destroy the store before the engine.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/BackgroundWorker.h"
#include "platform/os/store/PurchasingService.h"
#include "platform/os/store/ReceiptSigner.h"
#include "platform/os/store/SandboxProducts.h"
#include "platform/os/store/UnfinishedPurchases.h"

namespace Platform {

class Engine;
class SandboxSheet;

class SandboxStore : public PurchasingService {
 public:
  enum class Mode {
    Automatic,  // headless: purchases complete unless the automation says otherwise
    Sheet,      // the window: the purchase sheet asks the user
  };
  struct Options {
    std::string storeName = StoreNames::GooglePlay;
    std::string stateFile;  // where unfinished purchases are kept
    SandboxProducts products;
    Mode mode = Mode::Automatic;
    // Signs the receipts; without a key they go out unsigned (and servers refuse them).
    std::shared_ptr<const ReceiptSigner> signer = std::make_shared<ReceiptSigner>();
  };

  // From the settings: "store" (default "GooglePlay"), "store_products" (the product setup file;
  // a missing or unusable one is logged, and then nothing is sold), "store_key" (the PEM private
  // key that signs receipts; a missing or unusable one is logged) and the cache directory
  // (stateFile = <cache dir>/StateFileName). Throws std::runtime_error when the cache directory
  // cannot be made.
  static Options OptionsFromSettings(Mode mode);
  static constexpr const char* StateFileName = "store-unfinished-purchases.json";
  // The stores the sandbox can play.
  static bool IsKnownStore(const std::string& name);

  // Registers its pump with `engine`; the store must be destroyed before the engine.
  SandboxStore(Engine& engine, Options options);
  ~SandboxStore() override;
  SandboxStore(const SandboxStore&) = delete;
  SandboxStore& operator=(const SandboxStore&) = delete;

  void Initialize(StoreListener& listener, const ConfigurationBuilder& configuration) override;

  // --- automation ("store" operation) -------------------------------------------------------
  // How the next purchase ends: "complete", "pending" (left unfinished at the store until the
  // next initialization), "sheet" (asked through the purchase sheet) or a PurchaseFailureReason
  // name. Used once. Returns what is wrong with `outcome`, or "".
  std::string SetNextPurchase(std::string_view outcome);
  // How the next initialization ends: "ok" or an InitializationFailureReason name. Used once.
  std::string SetNextInitialization(std::string_view outcome);
  // What is wrong with an outcome for SetNextPurchase / SetNextInitialization, or "".
  static std::string CheckPurchaseOutcome(std::string_view outcome);
  static std::string CheckInitializationOutcome(std::string_view outcome);
  // The state: "store", "next" and "init" (null when not set), "initialized", "sheet" (open),
  // "purchasing" (the app-wide id being decided, or null), "unfinished" (each with
  // "product_id", "transaction_id", "state": "paid" or "deferred").
  nlohmann::json Describe() const;

  // --- the sheet (its buttons call these) --------------------------------------------------
  bool SheetOpen() const { return sheet_ != nullptr; }
  void AcceptSheet();  // "購入": the purchase completes
  void CancelSheet();  // "キャンセル": it fails with UserCancelled

  const std::string& StoreName() const { return options_.storeName; }
  const UnfinishedPurchases& Unfinished() const { return unfinished_; }
  // Blocks until every write of the file handed to the writer thread has finished, so a test
  // can read the file. The frame loop never calls it.
  void FinishWrites();

 private:
  class Session;
  struct Delivery {
    std::uint64_t queuedFrame;
    // The initialization it belongs to (dropped once a newer one ran), or 0: runs regardless.
    std::uint64_t generation;
    std::shared_ptr<BackgroundWorker::Job> after;  // a file write that must be done first
    std::function<void()> run;
  };

  StoreListener* Listener() const;
  void Queue(std::function<void()> run, bool ofThisInitialization = true);
  void Pump();
  void LoadOnce();
  void StartPurchase(const Session& session, const std::string& productId);
  void Decide(const std::string& outcome);
  void Fail(const std::string& productId, PurchaseFailureReason reason, std::string code,
            std::string message);
  void Deliver(const std::string& transactionId);
  void Confirm(const Product& purchase);
  // The product as the latest initialization knows it (else from the purchase record).
  Product ProductFor(const UnfinishedPurchase& purchase) const;
  void Save();

  Engine& engine_;
  Options options_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::uint64_t pumpId_ = 0;
  std::uint64_t generation_ = 0;
  std::deque<Delivery> deliveries_;
  BackgroundWorker writer_;
  std::vector<std::shared_ptr<BackgroundWorker::Job>> writes_;
  std::shared_ptr<BackgroundWorker::Job> lastWrite_;
  bool loaded_ = false;
  UnfinishedPurchases unfinished_;
  std::shared_ptr<Session> session_;  // the latest successful initialization
  std::weak_ptr<const bool> listenerAlive_;
  StoreListener* listener_ = nullptr;  // valid while listenerAlive_ holds
  std::optional<std::string> nextPurchase_;
  std::optional<std::string> nextInit_;
  std::optional<std::string> inFlight_;  // app-wide id of the purchase being decided
  std::unique_ptr<SandboxSheet> sheet_;
  std::string lastErrorCode_;
  std::string lastErrorMessage_;
};

}  // namespace Platform
