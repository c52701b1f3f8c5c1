#pragma once
// The device's record of completed store purchases, kept in the preference file as
// "PurchaseProducts" (JSON text {"products":[{"receipt":...},...]}, oldest first) with
// "PurchaseProductsHash", the SHA-256 of that text in uppercase hexadecimal. The digest is
// written for whoever inspects the file; loading does not check it.
#include <any>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "client/storage/PurchaseProductCell.h"

namespace Corvel::Data {

class PurchaseProductPlayerPref {
 public:
  static constexpr std::string_view ProductsKey = "PurchaseProducts";
  static constexpr std::string_view HashKey = "PurchaseProductsHash";

  // Takes the stored list when there is one. Throws nlohmann::json::exception when the stored
  // text does not decode; the caller must then not Save(), which would overwrite the record.
  void Load();
  void Append(std::any product, std::string receipt, std::any metadata);
  // Stores the record and its digest and saves the preference file (throws when that fails).
  void Save() const;
  // SHA-256 of the UTF-8 bytes of json, 64 uppercase hexadecimal digits.
  static std::string CreateHash(std::string_view json);

  std::vector<PurchaseProductCell> products;
};

void to_json(nlohmann::ordered_json& json, const PurchaseProductPlayerPref& record);
void from_json(const nlohmann::ordered_json& json, PurchaseProductPlayerPref& record);

}  // namespace Corvel::Data
