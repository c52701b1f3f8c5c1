#pragma once
// The header's notification element: keeps its button and badge; it has no behaviour yet. The
// overlay does not create it.
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace Corvel::Presentation::Presenter::OverlayMenu {

class OmNotificationPresenter {
 public:
  OmNotificationPresenter(Platform::Button* notificationButton, Platform::Image* badge)
      : notificationButton(notificationButton), badge(badge) {}

 private:
  Platform::Weak<Platform::Button> notificationButton;
  Platform::Weak<Platform::Image> badge;
};

}  // namespace Corvel::Presentation::Presenter::OverlayMenu
