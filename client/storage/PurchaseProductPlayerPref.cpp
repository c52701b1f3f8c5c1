/*
 * Keeps the purchase list as JSON text in the preference store. Load replaces the list in memory,
 * Append only extends it there, and Save writes the whole list back. A caller therefore loads
 * before it appends and saves, or the stored purchases are replaced by the new ones alone.
 */
#include "client/storage/PurchaseProductPlayerPref.h"

#include "client/storage/JsonPrefs.h"
#include "platform/os/Sha256.h"

namespace Corvel::Data {

void to_json(nlohmann::ordered_json& json, const PurchaseProductPlayerPref& record) {
  json = nlohmann::ordered_json::object();
  json["products"] = record.products;
}

void from_json(const nlohmann::ordered_json& json, PurchaseProductPlayerPref& record) {
  // An object without "products" reads as an empty list; a member of another type throws.
  record.products = json.value("products", std::vector<PurchaseProductCell>());
}

void PurchaseProductPlayerPref::Load() {
  // With nothing stored, the list in memory stays as it is and is not emptied.
  if (!JsonPrefs::ContainsKey(ProductsKey)) return;
  const std::string text = JsonPrefs::GetString(ProductsKey, std::string());
  // Read for completeness; the digest is informational and not compared.
  (void)JsonPrefs::GetString(HashKey, std::string());
  // Decoding fills a temporary record first, so a throw leaves products unchanged.
  products = JsonPrefsData::FromJsonText<PurchaseProductPlayerPref>(text).products;
}

void PurchaseProductPlayerPref::Append(std::any product, std::string receipt, std::any metadata) {
  products.emplace_back(std::move(product), std::move(receipt), std::move(metadata));
}

void PurchaseProductPlayerPref::Save() const {
  const std::string text = JsonPrefsData::ToJsonText(*this);
  // The same text is stored and hashed, so the digest matches the entry byte for byte.
  JsonPrefs::SetString(ProductsKey, text);
  JsonPrefs::SetString(HashKey, CreateHash(text));
  JsonPrefs::Save();
}

std::string PurchaseProductPlayerPref::CreateHash(std::string_view json) {
  const Platform::Sha256::Bytes digest = Platform::Sha256::Digest(json);
  return Platform::Sha256::Hex(digest, true);
}

}  // namespace Corvel::Data
