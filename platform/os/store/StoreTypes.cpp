/*
 * Translates failure reasons to their text names and back through two fixed tables, one per enum.
 * Both directions scan the same table, so a name and its reason stay in step, and the public
 * functions only pick the table. No state is kept; the returned views point at string literals and
 * stay valid for the whole run.
 */
#include "platform/os/store/StoreTypes.h"

#include <array>
#include <utility>

namespace Platform {
namespace {

constexpr std::array<std::pair<InitializationFailureReason, std::string_view>, 3> kInitNames{{
    {InitializationFailureReason::PurchasingUnavailable, "purchasing_unavailable"},
    {InitializationFailureReason::NoProductsAvailable, "no_products_available"},
    {InitializationFailureReason::AppNotKnown, "app_not_known"},
}};

// The size is written out, so a new enumerator needs both a row and a larger count; a count
// without its row leaves a zero-filled entry with an empty name.
constexpr std::array<std::pair<PurchaseFailureReason, std::string_view>, 8> kPurchaseNames{{
    {PurchaseFailureReason::PurchasingUnavailable, "purchasing_unavailable"},
    {PurchaseFailureReason::ExistingPurchasePending, "existing_purchase_pending"},
    {PurchaseFailureReason::ProductUnavailable, "product_unavailable"},
    {PurchaseFailureReason::SignatureInvalid, "signature_invalid"},
    {PurchaseFailureReason::UserCancelled, "user_cancelled"},
    {PurchaseFailureReason::PaymentDeclined, "payment_declined"},
    {PurchaseFailureReason::DuplicateTransaction, "duplicate_transaction"},
    {PurchaseFailureReason::Unknown, "unknown"},
}};

template <class Table, class Reason>
std::string_view NameIn(const Table& table, Reason reason) {
  for (const auto& [r, name] : table) {
    if (r == reason) return name;
  }
  // Only kPurchaseNames has a row for this fallback, so for an initialization reason it does not
  // parse back.
  return "unknown";
}

// Reason cannot be deduced from the arguments, so it comes first and callers name it.
template <class Reason, class Table>
std::optional<Reason> ParseIn(const Table& table, std::string_view name) {
  for (const auto& [r, n] : table) {
    if (n == name) return r;
  }
  return std::nullopt;
}

}  // namespace

std::string_view ReasonName(InitializationFailureReason reason) {
  return NameIn(kInitNames, reason);
}
std::string_view ReasonName(PurchaseFailureReason reason) {
  return NameIn(kPurchaseNames, reason);
}
std::optional<InitializationFailureReason> ParseInitializationFailureReason(std::string_view name) {
  return ParseIn<InitializationFailureReason>(kInitNames, name);
}
std::optional<PurchaseFailureReason> ParsePurchaseFailureReason(std::string_view name) {
  return ParseIn<PurchaseFailureReason>(kPurchaseNames, name);
}

}  // namespace Platform
