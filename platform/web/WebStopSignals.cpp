// StopSignals in the browser: a page gets no signals (closing the tab ends it), so nothing is
// installed and none is ever received.
#include "platform/os/StopSignals.h"

namespace Platform {

void StopSignals::Install(bool) {}
int StopSignals::Received() {
  return 0;
}
void StopSignals::Finish() {}

}  // namespace Platform
