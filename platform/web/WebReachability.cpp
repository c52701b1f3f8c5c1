// Reachability in the browser: navigator.onLine, the page's own view of the network.
#include <emscripten/emscripten.h>

#include "platform/net/Reachability.h"

namespace Platform {

namespace {
std::optional<bool>& OverrideValue() {
  static std::optional<bool> value;
  return value;
}
}  // namespace

bool Reachability::IsReachable() {
  if (OverrideValue()) return *OverrideValue();
  return QueryDevice();
}

void Reachability::SetOverride(std::optional<bool> reachable) { OverrideValue() = reachable; }

std::optional<bool> Reachability::Override() { return OverrideValue(); }

bool Reachability::QueryDevice() {
  return EM_ASM_INT({ return (typeof navigator === "undefined" || navigator.onLine) ? 1 : 0; }) != 0;
}

}  // namespace Platform
