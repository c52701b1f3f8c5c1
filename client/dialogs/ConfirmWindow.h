#pragma once
// The initializer of the "confirm" screen: shows the manager's current request with one button
// per option, in option order, under the context's container. Choosing an option runs its action
// and then Close(), also when the action throws (the exception then goes on to the button,
// which logs it), so the queue behind the dialog goes on. The screen stays for the frames its
// unloading takes; isLock makes every further tap in that time run nothing, so a double tap runs
// the action once.
#include "client/dialogs/ConfirmPartsContext.h"
#include "client/dialogs/ConfirmRequest.h"
#include "client/dialogs/ConfirmWindowManager.h"
#include "platform/core/Engine.h"

namespace Quivo::Core::Confirm {

class ConfirmWindow : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<ConfirmWindow>& f) {
    f.Add("context", &ConfirmWindow::context);
  }

  void Awake() override;
  void Start() override;
  // Disarms the dialog and begins unloading "confirm" (once, however often it is called).
  void Close();

  const ConfirmRequest& Request() const { return request; }
  bool IsLock() const { return isLock; }

 private:
  void OnOptionClicked(std::size_t index);

  Platform::Weak<ConfirmPartsContext> context;
  Platform::Weak<ConfirmWindowManager> confirmWindowManager;
  ConfirmRequest request;
  bool isLock = false;
};

}  // namespace Quivo::Core::Confirm
