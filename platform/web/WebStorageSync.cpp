// The browser's StorageSync: hands the write-back of the cache directory to the page
// (Module.corvelSyncCache, set up in page-pre.js with the IDBFS mount).
#include <emscripten/emscripten.h>

#include "platform/os/StorageSync.h"

namespace Platform::StorageSync {

void AfterAtomicWrite() {
  EM_ASM({
    if (Module["corvelSyncCache"]) Module["corvelSyncCache"]();
  });
}

}  // namespace Platform::StorageSync
