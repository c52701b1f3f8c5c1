#pragma once
// The products of an initialized store, in the order of the configuration, each with the
// store's metadata. Fixed once initialization has succeeded.
#include <string>
#include <vector>

#include "platform/os/store/StoreTypes.h"

namespace Platform {

class ProductCollection {
 public:
  ProductCollection() = default;
  explicit ProductCollection(std::vector<Product> products) : all_(std::move(products)) {}

  // The product with this app-wide id (or, failing that, this store-specific id), or null. The
  // pointer stays valid as long as the collection (as long as its controller).
  const Product* WithId(const std::string& id) const;
  const std::vector<Product>& All() const { return all_; }

 private:
  std::vector<Product> all_;
};

}  // namespace Platform
