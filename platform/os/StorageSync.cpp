#include "platform/os/StorageSync.h"

namespace Platform::StorageSync {

void AfterAtomicWrite() {}

}  // namespace Platform::StorageSync
