/*
 * Passes each delivered link to the handlers of one process-wide signal; Deliver logs but does not
 * validate, so a caller that needs the text checked must run IsLinkOf first.
 */
#include "platform/os/DeepLinkReceiver.h"

#include <cctype>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/os/SafeUrl.h"

namespace Platform {

DeepLinkReceiver& DeepLinkReceiver::Instance() {
  static DeepLinkReceiver instance;
  return instance;
}

Signal<const std::string&>& DeepLinkReceiver::LinkActivated() {
  return linkActivated_;
}

void DeepLinkReceiver::Deliver(const std::string& url) {
  Log::Info("deep link: " + SafeUrl::ForLog(url));
  linkActivated_.Invoke(url);
}

std::string DeepLinkReceiver::Scheme() {
  std::string scheme = Settings::Get("deep_link_scheme");
  return scheme.empty() ? std::string("corvel") : scheme;
}

bool DeepLinkReceiver::IsLinkOf(std::string_view url, std::string_view scheme) {
  if (scheme.empty() || url.size() > kMaxLinkBytes) return false;
  std::string found = SafeUrl::Scheme(url);
  // Something must follow the colon: for "corvel" a text of 7 characters ("corvel:") is refused
  // and one of 8 can pass.
  if (found.size() != scheme.size() || url.size() <= scheme.size() + 1) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    // SafeUrl::Scheme already returns lowercase, so only the expected scheme is folded here.
    if (found[i] != std::tolower(static_cast<unsigned char>(scheme[i]))) return false;
  }
  for (char c : url) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

}  // namespace Platform
