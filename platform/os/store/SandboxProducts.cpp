/*
 * Turns JSON text into a table of titles and prices keyed by store and product id. Loading stops
 * at the first bad entry, so a caller gets a complete table or an exception.
 */
#include "platform/os/store/SandboxProducts.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/os/AtomicFile.h"

namespace Platform {

using nlohmann::json;

SandboxProducts SandboxProducts::FromFile(const std::string& path) {
  // Outside the try block, so a read error passes on as AtomicFile words it, without the prefix
  // added below.
  std::string text = AtomicFile::ReadAll(path);
  try {
    return FromText(text);
  } catch (const std::exception& e) {
    throw std::runtime_error("the store's product setup " + path + " is not usable: " + e.what());
  }
}

SandboxProducts SandboxProducts::FromText(const std::string& text) {
  // With exceptions off, a syntax error comes back as a discarded value.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) throw std::runtime_error("it is not JSON");
  if (!doc.is_object()) throw std::runtime_error("it is not an object of store names");
  SandboxProducts products;
  for (const auto& [store, list] : doc.items()) {
    if (!list.is_object()) {
      throw std::runtime_error("\"" + store + "\" is not an object of product ids");
    }
    for (const auto& [id, entry] : list.items()) {
      // The order matters: indexing a const JSON object with an absent key is undefined, so
      // contains is asked first.
      if (!entry.is_object() || !entry.contains("title") || !entry["title"].is_string() ||
          !entry.contains("price") || !entry["price"].is_string()) {
        throw std::runtime_error("\"" + store + "\" / \"" + id +
                                 "\" needs the strings \"title\" and \"price\"");
      }
      products.Add(store, id, {entry["title"].get<std::string>(), entry["price"].get<std::string>()});
    }
  }
  return products;
}

void SandboxProducts::Add(const std::string& store, const std::string& storeProductId,
                          ProductMetadata metadata) {
  // Adding the same pair again replaces its metadata.
  entries_[{store, storeProductId}] = std::move(metadata);
}

const ProductMetadata* SandboxProducts::Find(const std::string& store,
                                             const std::string& storeProductId) const {
  auto it = entries_.find({store, storeProductId});
  // The pointer leads into the map and survives later insertions.
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace Platform
