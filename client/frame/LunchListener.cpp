/*
 * Keeps handlers in a map by key and turns the engine's pause, focus and quit callbacks into calls
 * on them. Pausing and quitting suspend the handlers, gaining focus launches them, and losing
 * focus only sets the flag.
 */
#include "client/frame/LunchListener.h"

#include <vector>

namespace Quivo::ApplicationUtility {

bool LunchListener::AddHandler(ILunchHandler* handler, const std::string& sourceFileName) {
  LunchListener* self = Instance();
  if (!self) return false;
  return self->handlerMap.emplace(sourceFileName, handler).second;
}

bool LunchListener::RemoveHandler(const std::string& sourceFileName) {
  // This test has to come first, because Instance would otherwise create the host object just to
  // remove a key from an empty map.
  if (!isInstanceObjectExist()) return false;
  LunchListener* self = Instance();
  return self && self->handlerMap.erase(sourceFileName) > 0;
}

template <class Fn>
void LunchListener::ForEachHandler(Fn fn) {
  // A handler may register or remove others while it runs: walk a copy of the keys and look
  // each one up again.
  std::vector<std::string> keys;
  keys.reserve(handlerMap.size());
  for (auto& [k, v] : handlerMap) keys.push_back(k);
  // Handlers run in key order; one added during the walk is first called at the next notification,
  // and one removed before its turn is skipped.
  for (const std::string& k : keys) {
    auto it = handlerMap.find(k);
    if (it != handlerMap.end() && it->second) fn(it->second);
  }
}

void LunchListener::OnApplicationPause(bool paused) {
  // Resuming is ignored here because OnLunch is driven by the focus callback.
  if (!paused) return;
  isQuited = true;
  ForEachHandler([](ILunchHandler* h) { h->OnSuspend(); });
}

void LunchListener::OnApplicationFocus(bool focused) {
  if (!focused) {
    isQuited = true;
    return;
  }
  ForEachHandler([](ILunchHandler* h) { h->OnLunch(); });
}

void LunchListener::OnApplicationQuit() {
  isQuited = true;
  ForEachHandler([](ILunchHandler* h) { h->OnSuspend(); });
}

}  // namespace Quivo::ApplicationUtility
