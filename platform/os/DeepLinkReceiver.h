#pragma once
#include <string>

#include "platform/core/Signal.h"
namespace Platform {
class DeepLinkReceiver {
 public:
  static DeepLinkReceiver& Instance() {
    static DeepLinkReceiver r;
    return r;
  }
  Signal<const std::string&>& LinkActivated() { return signal_; }
  void Deliver(const std::string& url) { signal_.Invoke(url); }

 private:
  Signal<const std::string&> signal_;
};
}  // namespace Platform
