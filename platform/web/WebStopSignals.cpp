// StopSignals in the browser: a page receives no signals; it ends when its tab closes.
#include "platform/os/StopSignals.h"

namespace Platform {

void StopSignals::Install(bool) {}

int StopSignals::Received() {
  return 0;
}

void StopSignals::Finish() {}

}  // namespace Platform
