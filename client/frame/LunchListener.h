#pragma once
// Relays the app's pause, focus and quit notifications to registered handlers (a framework
// singleton on "Quivo_Instance"). Handlers are registered under a key; a handler must remove its
// key before it dies (CoreBehaviour does), because the map holds plain pointers.
#include <map>
#include <string>

#include "client/frame/FrameworkSingletonBehaviour.h"
#include "client/frame/ILunchHandler.h"

namespace Quivo::ApplicationUtility {

class LunchListener : public Quivo::Core::SingletonBehaviour<LunchListener> {
 public:
  // Registers `handler` under `sourceFileName`; a key that is already registered keeps its first
  // handler (returns false).
  static bool AddHandler(ILunchHandler* handler, const std::string& sourceFileName);
  // Removes the key; false when it was not registered or no listener exists (nothing is created).
  static bool RemoveHandler(const std::string& sourceFileName);

  bool IsQuited() const { return isQuited; }
  std::size_t HandlerCount() const { return handlerMap.size(); }

  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

 private:
  template <class Fn>
  void ForEachHandler(Fn fn);

  std::map<std::string, ILunchHandler*> handlerMap;
  bool isQuited = false;
};

}  // namespace Quivo::ApplicationUtility
