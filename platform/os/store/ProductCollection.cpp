/*
 * Searches a store's products in list order.
 */
#include "platform/os/store/ProductCollection.h"

namespace Platform {

const Product* ProductCollection::WithId(const std::string& id) const {
  for (const Product& p : all_) {
    if (p.id == id) return &p;
  }
  // A second pass, so an app-wide id wins over an equal store id earlier on.
  for (const Product& p : all_) {
    if (p.storeSpecificId == id) return &p;
  }
  return nullptr;
}

}  // namespace Platform
