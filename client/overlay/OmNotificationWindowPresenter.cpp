/*
 * Hides the window, then walks its child tree once and keeps weak references to the parts found.
 */
#include "client/overlay/OmNotificationWindowPresenter.h"

namespace Corvel::Presentation::Presenter::OverlayMenu {

namespace {

// Passes null through, so nested calls can follow a path without checks: if "Viewport" is missing,
// the lookup of "Content" gives null too.
Platform::GameObject* Child(Platform::GameObject* parent, const char* name) {
  return parent ? parent->FindChild(name) : nullptr;
}

}  // namespace

OmNotificationWindowPresenter::OmNotificationWindowPresenter(Platform::GameObject* window)
    : windowObject(window) {
  // Without a window the part references keep their defaults and SetActive does nothing.
  if (!window) return;
  window->SetActive(false);
  outerCloseButton = Platform::Weak<Platform::GameObject>(Child(window, "CloseBnt"));
  Platform::GameObject* inner = Child(window, "Window");
  modalCloseButton = Platform::Weak<Platform::GameObject>(Child(inner, "Button"));
  scrollViewContainer = Platform::Weak<Platform::GameObject>(
      Child(Child(Child(inner, "Scroll View"), "Viewport"), "Content"));
}

void OmNotificationWindowPresenter::SetActive(bool isEnabledWindow) {
  if (Platform::GameObject* window = windowObject.Get()) window->SetActive(isEnabledWindow);
}

}  // namespace Corvel::Presentation::Presenter::OverlayMenu
