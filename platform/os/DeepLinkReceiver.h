#pragma once
// Where deep links into the app arrive: links forwarded over the instance socket by a later
// `corvel <link>` process (DeepLinkListener), the link given on the app's own command line, and
// the automation "deeplink" operation all come through Deliver, on the frame thread, never from
// another thread. Handlers of LinkActivated run inside Deliver; a handler connected during a
// delivery first hears the next link.
//
// A link is logged without its query (it may carry an access token).
#include <string>
#include <string_view>

#include "platform/core/Signal.h"

namespace Platform {

class DeepLinkReceiver {
 public:
  static DeepLinkReceiver& Instance();
  Signal<const std::string&>& LinkActivated();  // platform/core/Signal.h
  // Raises LinkActivated on the calling (frame) thread. Links from the socket and from the
  // command line are delivered through this on the frame thread, never from another thread.
  void Deliver(const std::string& url);

  // The scheme of the app's links: the setting "deep_link_scheme", default "corvel".
  static std::string Scheme();
  // Whether `url` is a link of `scheme` ("corvel:..." with something after the colon; the scheme
  // compared without regard to case) and holds no control characters.
  static bool IsLinkOf(std::string_view url, std::string_view scheme);
  // The longest link accepted from the socket or the command line, in bytes.
  static constexpr std::size_t kMaxLinkBytes = 8192;

 private:
  DeepLinkReceiver() = default;
  Signal<const std::string&> linkActivated_;
};

}  // namespace Platform
