#pragma once
// One completed store purchase. Only the receipt is written to the preference file; the store's
// product and metadata records are kept for the run only and come back empty after a reload.
// They are held type-erased so this record does not depend on the store service's types.
#include <any>
#include <nlohmann/json.hpp>
#include <string>

namespace Corvel::Data {

class PurchaseProductCell {
 public:
  PurchaseProductCell() = default;
  PurchaseProductCell(std::any product, std::string receipt, std::any metadata)
      : product(std::move(product)), receipt(std::move(receipt)), metadata(std::move(metadata)) {}

  std::any product;
  std::string receipt;
  std::any metadata;
};

void to_json(nlohmann::ordered_json& json, const PurchaseProductCell& cell);
// A cell without "receipt" reads with an empty one; a non-text receipt fails to decode.
void from_json(const nlohmann::ordered_json& json, PurchaseProductCell& cell);

}  // namespace Corvel::Data
