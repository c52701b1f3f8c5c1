/*
 * Converts a purchase record to and from JSON, carrying the receipt alone.
 */
#include "client/storage/PurchaseProductCell.h"

namespace Corvel::Data {

void to_json(nlohmann::ordered_json& json, const PurchaseProductCell& cell) {
  json = nlohmann::ordered_json::object();
  json["receipt"] = cell.receipt;
}

void from_json(const nlohmann::ordered_json& json, PurchaseProductCell& cell) {
  // Also clears product and metadata, so a reused cell keeps nothing of its earlier purchase.
  cell = PurchaseProductCell();
  cell.receipt = json.value("receipt", std::string());
}

}  // namespace Corvel::Data
