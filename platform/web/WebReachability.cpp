// Reachability::QueryDevice in the browser: navigator.onLine, the page's own view of the network.
#include <emscripten/emscripten.h>

#include "platform/net/Reachability.h"

namespace Platform {

bool Reachability::QueryDevice() {
  return EM_ASM_INT({ return (typeof navigator === "undefined" || navigator.onLine) ? 1 : 0; }) != 0;
}

}  // namespace Platform
