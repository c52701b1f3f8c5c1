#pragma once
// What a footer button offers: its target, the screen name that marks it, whether it is marked,
// and a tap callback. None of the footer's presenters implements it; it is kept for buttons that
// want to be driven through one interface.
#include <functional>
#include <string>

#include "client/frame/LoadableSceneOption.h"

namespace Corvel::Presentation::Presenter::OverlayMenu::Footer {

class IOmFooterButton {
 public:
  virtual ~IOmFooterButton() = default;
  virtual Scripts::Data::Definition::LoadableSceneOption LoadSceneOption() const = 0;
  virtual const std::string& SceneName() const = 0;
  virtual bool IsActive() const = 0;
  virtual void SetCallback(std::function<void()> callback) = 0;
};

}  // namespace Corvel::Presentation::Presenter::OverlayMenu::Footer
