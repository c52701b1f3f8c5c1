#pragma once
// The notification window: hidden when the presenter is made, its parts found by child name
// ("CloseBnt"; "Window/Button"; "Window/Scroll View/Viewport/Content"). Filling it with entries
// (template "NotificationItem") is not built yet. Nothing in the overlay creates it.
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace Corvel::Presentation::Presenter::OverlayMenu {

class OmNotificationWindowPresenter {
 public:
  static constexpr const char* NotificationItemResourceName = "NotificationItem";

  explicit OmNotificationWindowPresenter(Platform::GameObject* windowObject);

  void SetActive(bool isEnabledWindow);
  void InjectionActionListener() {}
  void GenerateNotificationItem() {}

  Platform::GameObject* OuterCloseButton() const { return outerCloseButton.Get(); }
  Platform::GameObject* ModalCloseButton() const { return modalCloseButton.Get(); }
  Platform::GameObject* ScrollViewContainer() const { return scrollViewContainer.Get(); }

 private:
  Platform::Weak<Platform::GameObject> windowObject;
  Platform::Weak<Platform::GameObject> outerCloseButton;
  Platform::Weak<Platform::GameObject> modalCloseButton;
  Platform::Weak<Platform::GameObject> scrollViewContainer;
};

}  // namespace Corvel::Presentation::Presenter::OverlayMenu
