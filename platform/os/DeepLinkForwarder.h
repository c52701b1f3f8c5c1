#pragma once
// The sending end of the instance socket: a `corvel <link>` process started while an instance is
// running hands the link over and exits. The link is written with a newline and the connection
// closed; the running instance reads it on its next frame, so this never waits for that frame.
// The listener is checked to be a process of the same user (SO_PEERCRED) before anything is sent.
#include <chrono>
#include <string>

namespace Platform {

class DeepLinkForwarder {
 public:
  enum class Result { Forwarded, NoInstance };

  // NoInstance when nothing listens at `socketPath` (no file, or a file left by an instance that
  // is gone). Throws std::runtime_error saying what went wrong when an instance is there but the
  // link could not be handed over within `bound`.
  static Result Forward(const std::string& socketPath, const std::string& link,
                        std::chrono::milliseconds bound = std::chrono::seconds(5));
};

}  // namespace Platform
