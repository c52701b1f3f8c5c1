// DeepLinkListener in the browser. There is no instance socket: the links back into the app come
// from the window the app opened (the sign-in pages), which posts the link to its opener with
// window.postMessage. Listen() starts taking the page's "message" events; only messages from the
// page's own origin whose data is a string are kept, in a queue the page holds. Poll(), once a
// frame, takes them out and delivers every one that is a link of the app's scheme within the
// length cap (others are dropped and logged without their query), so links arrive on the frame
// thread as with the socket. The path is kept only for the log; nothing is bound.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/os/DeepLinkListener.h"
#include "platform/os/DeepLinkReceiver.h"
#include "platform/os/SafeUrl.h"

namespace Platform {

DeepLinkListener::DeepLinkListener(std::string path, Options options)
    : path_(std::move(path)), options_(std::move(options)) {}

DeepLinkListener::~DeepLinkListener() = default;

DeepLinkListener::Status DeepLinkListener::Listen() {
  EM_ASM({
    if (Module["corvelLinks"]) return;
    Module["corvelLinks"] = [];
    window.addEventListener("message", function(event) {
      if (event.origin !== location.origin || typeof event.data !== "string") return;
      Module["corvelLinks"].push(event.data);
    });
  });
  return Status::Listening;
}

void DeepLinkListener::Poll() {
  const std::string scheme = options_.scheme.empty() ? DeepLinkReceiver::Scheme() : options_.scheme;
  for (;;) {
    // wasm32: a pointer fits the int that EM_ASM_INT returns.
    char* next = reinterpret_cast<char*>(static_cast<std::uintptr_t>(EM_ASM_INT({
      var links = Module["corvelLinks"];
      if (!links || links.length === 0) return 0;
      var link = links.shift();
      var size = lengthBytesUTF8(link) + 1;
      var bytes = _malloc(size);
      stringToUTF8(link, bytes, size);
      return bytes;
    })));
    if (!next) return;
    std::string link(next);
    std::free(next);
    if (link.size() > options_.maxLinkBytes || !DeepLinkReceiver::IsLinkOf(link, scheme)) {
      Log::Warning("deep links: dropped a message that is not a link of the app: " +
                   SafeUrl::ForLog(link.substr(0, 200)));
      continue;
    }
    if (options_.deliver) {
      options_.deliver(link);
    } else {
      DeepLinkReceiver::Instance().Deliver(link);
    }
  }
}

}  // namespace Platform
