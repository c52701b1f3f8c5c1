#pragma once
// The routine runner of the current screen: queued routines start one per frame, in queue order,
// hosted by the runner. The runner belongs to the screen that was current when it was created, so
// a replacing load ends it with every routine it started and every routine still queued (a server
// request in flight then never calls back). Instance() makes a new one when needed.
#include <deque>

#include "platform/core/Engine.h"

namespace Corvel::Application::Manager {

class CoroutineManager : public Platform::Component {
 public:
  static CoroutineManager* Instance();
  // Queues the routine; it starts at the runner's next step at the earliest.
  void StartCoroutineRequest(Platform::Routine routine);
  std::size_t QueuedCount() const { return requests.size(); }

  void Start() override;

 private:
  Platform::Routine UpdateRoutine();

  static inline Platform::Weak<CoroutineManager> instance;
  std::deque<Platform::Routine> requests;
};

}  // namespace Corvel::Application::Manager
