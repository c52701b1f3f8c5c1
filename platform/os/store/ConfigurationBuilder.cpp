/*
 * Keeps the products an app configures, in the order their ids were first added, and resolves each
 * one's id at a store.
 */
#include "platform/os/store/ConfigurationBuilder.h"

#include <algorithm>

namespace Platform {

const std::string& ProductDefinition::IdAt(const std::string& storeName) const {
  auto it = storeIds.find(storeName);
  // An empty entry counts as no entry.
  return it != storeIds.end() && !it->second.empty() ? it->second : id;
}

ConfigurationBuilder& ConfigurationBuilder::AddProduct(std::string id, ProductType type,
                                                       StoreIds storeIds) {
  auto same = std::find_if(products_.begin(), products_.end(),
                           [&](const ProductDefinition& p) { return p.id == id; });
  // Built after the search, because moving id any earlier would leave the comparison an emptied
  // string.
  ProductDefinition definition{std::move(id), type, std::move(storeIds)};
  if (same != products_.end()) {
    *same = std::move(definition);
  } else {
    products_.push_back(std::move(definition));
  }
  return *this;
}

}  // namespace Platform
