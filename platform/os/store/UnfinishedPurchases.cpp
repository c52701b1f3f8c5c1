/*
 * Keeps a list of purchases in memory and converts it from and to JSON text. Load fills the list
 * from the file, checking each entry through Read and renaming the file through MoveAside when
 * anything in it is unusable. Changes to the list touch memory only: they reach the disk when the
 * owner writes what Text returns. The transaction id is the key that loading, finding and removing
 * rely on.
 */
#include "platform/os/store/UnfinishedPurchases.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "platform/os/AtomicFile.h"

namespace Platform {

using nlohmann::json;

namespace {

// A string member that is present and not empty.
std::optional<std::string> Text(const json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return it->get<std::string>();
}

std::optional<UnfinishedPurchase> Read(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto store = Text(entry, "store");
  auto product = Text(entry, "product_id");
  auto transaction = Text(entry, "transaction_id");
  auto receipt = Text(entry, "receipt");
  auto state = Text(entry, "state");
  if (!store || !product || !transaction || !receipt || !state) return std::nullopt;
  UnfinishedPurchase p;
  if (*state == "paid") {
    p.state = UnfinishedPurchase::State::Paid;
  } else if (*state == "deferred") {
    p.state = UnfinishedPurchase::State::Deferred;
  } else {
    return std::nullopt;
  }
  p.store = *store;
  p.productId = *product;
  // The one optional member: if it is missing, empty or not a string, the app-wide id stands in
  // and the entry is still kept.
  p.storeProductId = Text(entry, "store_product_id").value_or(*product);
  p.transactionId = *transaction;
  p.receipt = *receipt;
  return p;
}

}  // namespace

// Must spell the states exactly as Read accepts them, or saved entries would be dropped at the
// next load.
std::string_view UnfinishedPurchases::StateName(UnfinishedPurchase::State state) {
  return state == UnfinishedPurchase::State::Paid ? "paid" : "deferred";
}

UnfinishedPurchases::LoadResult UnfinishedPurchases::Load() {
  // Cleared before any return, so a missing or unreadable file never leaves entries of an earlier
  // load behind.
  items_.clear();
  LoadResult result;
  std::error_code ec;
  // If the check itself fails, ec is set and the read is still tried, so an error is not mistaken
  // for an empty list.
  if (!std::filesystem::exists(path_, ec) && !ec) return result;
  std::string bytes;
  try {
    bytes = AtomicFile::ReadAll(path_);
  } catch (const std::exception& e) {
    // Moved aside all the same: whatever it holds may still be read by hand later, and the next
    // save must not overwrite it.
    result.damaged = true;
    result.problem = e.what();
    std::string why;
    result.keptAside = MoveAside(why);
    if (result.keptAside.empty()) result.problem += "; moving it aside failed: " + why;
    return result;
  }
  // With exceptions switched off, bad input gives a discarded value, tested first below.
  json doc = json::parse(bytes, nullptr, false);
  const json* list = nullptr;
  if (doc.is_discarded()) {
    result.problem = "it is not JSON";
  } else if (!doc.is_object() || !doc.contains("purchases") || !doc["purchases"].is_array()) {
    result.problem = "it has no \"purchases\" list";
  } else {
    list = &doc["purchases"];
  }
  if (list) {
    std::vector<std::string> seen;
    for (const json& entry : *list) {
      std::optional<UnfinishedPurchase> p = Read(entry);
      // The first entry with a transaction id wins. With three entries where the second repeats
      // the first's id, two are kept, dropped is 1, and the file counts as damaged.
      if (!p || std::find(seen.begin(), seen.end(), p->transactionId) != seen.end()) {
        ++result.dropped;
        continue;
      }
      seen.push_back(p->transactionId);
      items_.push_back(std::move(*p));
    }
    if (result.dropped > 0) {
      result.problem = std::to_string(result.dropped) + " of its " + std::to_string(list->size()) +
                       " entries are not readable purchases";
    }
  }
  if (!result.problem.empty()) {
    // Once the move succeeds nothing is left at path_, so the entries kept above exist only in
    // memory until the owner saves them.
    result.damaged = true;
    std::string why;
    result.keptAside = MoveAside(why);
    if (result.keptAside.empty()) result.problem += "; moving it aside failed: " + why;
  }
  return result;
}

// For "a/b.json" the candidates are "a/b.damaged-1.json", then -2, up to -999. A failed rename
// ends the search at once.
std::string UnfinishedPurchases::MoveAside(std::string& why) const {
  std::filesystem::path p(path_);
  std::string stem = (p.parent_path() / p.stem()).string();
  for (int n = 1; n < 1000; ++n) {
    std::string candidate = stem + ".damaged-" + std::to_string(n) + ".json";
    std::error_code ec;
    // A name whose check fails is skipped too, since a rename may replace an existing file and
    // lose an earlier copy.
    if (std::filesystem::exists(candidate, ec) || ec) continue;
    std::filesystem::rename(path_, candidate, ec);
    if (ec) {
      why = ec.message();
      return "";
    }
    return candidate;
  }
  why = "a thousand earlier copies are in the way";
  return "";
}

// The receipt is stored as an escaped string, not as nested JSON. An empty list still gives a
// valid file that loads without damage.
std::string UnfinishedPurchases::Text() const {
  json list = json::array();
  for (const UnfinishedPurchase& p : items_) {
    list.push_back({{"store", p.store},
                    {"product_id", p.productId},
                    {"store_product_id", p.storeProductId},
                    {"transaction_id", p.transactionId},
                    {"receipt", p.receipt},
                    {"state", StateName(p.state)}});
  }
  return json{{"purchases", list}}.dump(2) + "\n";
}

// The pointer goes into items_, so adding, removing or loading can invalidate it.
const UnfinishedPurchase* UnfinishedPurchases::Find(const std::string& transactionId) const {
  for (const UnfinishedPurchase& p : items_) {
    if (p.transactionId == transactionId) return &p;
  }
  return nullptr;
}

// The state is not looked at: a deferred purchase counts as much as a paid one.
bool UnfinishedPurchases::HasFor(const std::string& store, const std::string& productId) const {
  return std::any_of(items_.begin(), items_.end(), [&](const UnfinishedPurchase& p) {
    return p.store == store && p.productId == productId;
  });
}

bool UnfinishedPurchases::Remove(const std::string& transactionId) {
  return std::erase_if(items_, [&](const UnfinishedPurchase& p) {
           return p.transactionId == transactionId;
         }) > 0;
}

}  // namespace Platform
