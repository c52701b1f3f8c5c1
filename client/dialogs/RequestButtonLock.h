#pragma once
// Keeps the buttons that send one request from sending a second: from the tap until the
// outcome's popup has been closed (either way), the buttons it governs are not interactable, and
// a window that is opened again meanwhile finds them so (its set-up calls Apply after setting
// them up). A screen change ends it with the screen.
//
//   lock.Add(purchaseButton);                  // once, when the screen is set up
//   if (!lock.Acquire(*this)) return;          // in the tap handler
//   auto done = lock.Releaser();               // called in every outcome, after its popup is queued
//
// Hazards: the release waits for the popups to be gone, so an outcome must queue its popup before
// calling the releaser (an outcome without a popup frees the buttons at once). The routine that
// frees them is hosted by the component given to Acquire and ends with it.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/ui/Button.h"

namespace Corvel::Application::Manager {

class RequestButtonLock {
 public:
  void Add(Platform::Weak<Platform::Button> button);
  // False when a request is already in progress; otherwise holds the lock (its buttons are not
  // interactable) and starts, hosted by `host`, the wait for Release and the popups.
  bool Acquire(Platform::Component& host);
  // What the outcome calls; it may outlive the screen.
  std::function<void()> Releaser() const;
  bool Held() const { return state->held; }
  // Sets the buttons not interactable while held (after a window set them up).
  void Apply() const;

 private:
  struct State {
    bool held = false;
    bool released = false;
    std::vector<Platform::Weak<Platform::Button>> buttons;
  };
  static Platform::Routine FreeWhenQuiet(std::shared_ptr<State> state);

  std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace Corvel::Application::Manager
