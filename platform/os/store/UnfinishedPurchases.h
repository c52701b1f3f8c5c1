#pragma once
// The purchases a store still holds for the app: paid and not yet finished by the app, or left
// pending by the store (payment not yet through). Kept as one JSON file so they survive a restart
// and are delivered again, as a real store would:
//
//   {"purchases":[{"store":"GooglePlay","product_id":"...","store_product_id":"...",
//                  "transaction_id":"...","receipt":"{...}","state":"paid"}]}
//
// Reading tolerates damage without losing anything: a file that cannot be read, is not such JSON,
// or holds entries that are not readable purchases, is moved aside unchanged to
// "<name>.damaged-N.json" (Load's result names it), and every readable entry is kept; the owner
// then saves those at once. The ".json" names keep the file and its copies out of the reach of
// cache clearing, which spares JSON files.
//
// Not thread-safe: the frame thread owns it; Text() gives what a writer thread may write.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct UnfinishedPurchase {
  enum class State {
    Paid,      // delivered to the app at each initialization until it finishes it
    Deferred,  // the store has not taken the payment yet; becomes Paid at the next initialization
  };
  std::string store;
  std::string productId;       // app-wide id
  std::string storeProductId;  // id at the store
  std::string transactionId;
  std::string receipt;
  State state = State::Paid;
};

class UnfinishedPurchases {
 public:
  struct LoadResult {
    bool damaged = false;
    std::string problem;    // what was wrong, for the log
    std::string keptAside;    // where the damaged file was moved ("" when not, or it failed)
    std::size_t dropped = 0;  // entries that could not be read (they are in the moved file)
  };

  UnfinishedPurchases() = default;
  explicit UnfinishedPurchases(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  // Replaces the list with the file's content (a missing file is an empty list).
  LoadResult Load();
  // The file's content for the current list.
  std::string Text() const;

  std::vector<UnfinishedPurchase>& Items() { return items_; }
  const std::vector<UnfinishedPurchase>& Items() const { return items_; }
  void Add(UnfinishedPurchase purchase) { items_.push_back(std::move(purchase)); }
  const UnfinishedPurchase* Find(const std::string& transactionId) const;
  // Whether a purchase of this product at this store is still unfinished.
  bool HasFor(const std::string& store, const std::string& productId) const;
  bool Remove(const std::string& transactionId);

  static std::string_view StateName(UnfinishedPurchase::State state);

 private:
  // Renames the file to the first free "<stem>.damaged-N.json"; "" (and `why`) when it could not.
  std::string MoveAside(std::string& why) const;

  std::string path_;
  std::vector<UnfinishedPurchase> items_;
};

}  // namespace Platform
