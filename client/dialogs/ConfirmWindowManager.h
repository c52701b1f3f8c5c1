#pragma once
// The confirm dialog queue: a framework singleton on the persistent host "Quivo_Instance". Its
// routine looks once a second: when requests wait and no "confirm" screen is loaded, it takes the
// oldest, keeps it as CurrentConfirmRequest and loads "confirm" on top (the screen's ConfirmWindow
// reads it). Dialogs queued together therefore open one after another, at least a second apart.
// A dialog closes through its own option buttons; CloseRequest only acts on an open flag that the
// manager never sets, so it has no effect.
#include <deque>
#include <string>
#include <vector>

#include "client/dialogs/ConfirmOption.h"
#include "client/dialogs/ConfirmRequest.h"
#include "client/frame/FrameworkSingletonBehaviour.h"

namespace Quivo::Core::Confirm {

class ConfirmWindowManager : public Quivo::Core::SingletonBehaviour<ConfirmWindowManager> {
 public:
  static constexpr const char* ConfirmWindowSceneNameConst = "confirm";

  // Queues a dialog and returns at once; it opens within about a second.
  static void OpenRequest(std::string title, std::string message,
                          std::vector<ConfirmOption> options);
  static void CloseRequest();

  const ConfirmRequest& CurrentConfirmRequest() const { return currentConfirmRequest; }
  void SetCurrentConfirmRequest(ConfirmRequest request) {
    currentConfirmRequest = std::move(request);
  }
  std::size_t QueuedCount() const { return confirmRequests.size(); }

  void Start() override;

 private:
  Platform::Routine RequestRoutine();

  std::deque<ConfirmRequest> confirmRequests;
  bool isOpen = false;
  ConfirmRequest currentConfirmRequest;
};

}  // namespace Quivo::Core::Confirm
