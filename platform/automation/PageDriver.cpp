/*
 * Natively, configure is dropped unused and the loop runs frames itself.
 */
#include "platform/automation/PageDriver.h"

namespace Platform::PageDriver {

void Offer(Engine&, std::function<void(Driver&)>) {}
bool RunFrame() {
  return false;
}

}  // namespace Platform::PageDriver
