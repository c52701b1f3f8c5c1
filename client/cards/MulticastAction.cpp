/*
 * Handlers are kept as pairs of id and function, and a run works through a snapshot, so a handler
 * removed during a run is still called in it.
 */
#include "client/cards/MulticastAction.h"

#include <algorithm>
#include <atomic>

namespace Corvel::Utility {

MulticastAction::HandlerId MulticastAction::Add(Handler handler) {
  if (!handler) return 0;
  // One counter serves all actions, starting at 1 because 0 means nothing was added.
  static std::atomic<HandlerId> next{1};
  HandlerId id = next++;
  handlers.emplace_back(id, std::move(handler));
  return id;
}

bool MulticastAction::Remove(HandlerId id) {
  auto it = std::find_if(handlers.begin(), handlers.end(),
                         [id](const auto& entry) { return entry.first == id; });
  if (it == handlers.end()) return false;
  handlers.erase(it);
  return true;
}

void MulticastAction::operator()() const {
  std::vector<std::pair<HandlerId, Handler>> snapshot = handlers;
  for (const auto& entry : snapshot) entry.second();
}

}  // namespace Corvel::Utility
