// The browser's StorageSync: hands the write-back of the cache directory to the page
// (Module.corvelSyncCache, set up in page-pre.js with the IDBFS mount). In the worker-thread build
// a file is also replaced on a BackgroundWorker's thread, whose JavaScript has no file system of
// its own: the call goes to the page's thread, without waiting (run at once without threads).
#include <emscripten/emscripten.h>

#include "platform/os/StorageSync.h"

namespace Platform::StorageSync {

void AfterAtomicWrite() {
  MAIN_THREAD_ASYNC_EM_ASM({
    if (Module["corvelSyncCache"]) Module["corvelSyncCache"]();
  });
}

}  // namespace Platform::StorageSync
