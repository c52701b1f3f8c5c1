#pragma once
// The products an app asks the store for at initialization: each with its app-wide id, its type
// and its id at each store. A product without an id for the store being used is looked up there
// under its app-wide id.
#include <string>
#include <vector>

#include "platform/os/store/StoreTypes.h"

namespace Platform {

struct ProductDefinition {
  std::string id;  // app-wide id: what the app looks products up and buys them by
  ProductType type = ProductType::Consumable;
  StoreIds storeIds;  // store name -> id at that store

  // The product's id at `storeName`: its entry in storeIds, else the app-wide id.
  const std::string& IdAt(const std::string& storeName) const;
};

class ConfigurationBuilder {
 public:
  // Adds a product; adding an id again replaces the earlier definition of it.
  ConfigurationBuilder& AddProduct(std::string id, ProductType type, StoreIds storeIds);
  const std::vector<ProductDefinition>& Products() const { return products_; }

 private:
  std::vector<ProductDefinition> products_;
};

}  // namespace Platform
