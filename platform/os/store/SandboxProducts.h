#pragma once
// The sandbox store's own product setup: what each store sells, by that store's product id, with
// the title and price text it shows. Real stores keep this in their developer consoles; the
// sandbox reads it from a JSON file of the app's:
//
//   {"GooglePlay": {"store.product.id": {"title": "...", "price": "¥120"}}, "AppleAppStore": {...}}
#include <map>
#include <string>
#include <utility>

#include "platform/os/store/StoreTypes.h"

namespace Platform {

class SandboxProducts {
 public:
  // Throws std::runtime_error naming the file and what is wrong with it.
  static SandboxProducts FromFile(const std::string& path);
  // Throws std::runtime_error saying what is wrong with the text.
  static SandboxProducts FromText(const std::string& text);

  void Add(const std::string& store, const std::string& storeProductId, ProductMetadata metadata);
  // What `store` shows for its product `storeProductId`, or null when it does not sell it.
  const ProductMetadata* Find(const std::string& store, const std::string& storeProductId) const;
  bool Empty() const { return entries_.empty(); }

 private:
  std::map<std::pair<std::string, std::string>, ProductMetadata> entries_;
};

}  // namespace Platform
