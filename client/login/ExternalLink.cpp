/*
 * On Awake, connects the button on the same object to the browser; without a button it does
 * nothing.
 */
#include "client/login/ExternalLink.h"

#include "platform/os/Browser.h"
#include "platform/ui/Button.h"

namespace Corvel::Application {

void ExternalLink::Awake() {
  if (auto* button = Owner()->GetComponent<Platform::Button>()) {
    // The address is read at the click, not copied when connecting.
    Own(button->onClick.Connect([this] { Platform::Browser::Open(url); }));
  }
}

}  // namespace Corvel::Application
