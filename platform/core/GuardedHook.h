#pragma once
// Runs a hook of a component so that an exception it throws is logged, with the hook's name and
// the object's path, and goes no further: one failing handler must not end the frame loop and
// with it the app. The line reads as the engine's own for lifecycle hooks,
// "<hook> of <scene>/<path> threw: <what>", so every guarded failure is found the same way.
//
// Widgets use it for the handlers their signals run (a button's onClick, a scroll view's
// onValueChanged, an input field's onValueChanged and onEndEdit). Hazard: it guards the whole
// invocation, so when one handler of a signal throws, the handlers connected after it do not run
// for that event.
#include <exception>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace Platform {

class GuardedHook {
 public:
  template <class Fn>
  static void Run(const char* hook, const Component& component, Fn&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Exception(std::string(hook) + " of " + Where(component) + " threw: " + e.what());
    } catch (...) {
      Log::Exception(std::string(hook) + " of " + Where(component) + " threw");
    }
  }

 private:
  static std::string Where(const Component& component) {
    const GameObject* owner = component.Owner();
    return owner ? owner->Path() : std::string("an object that is gone");
  }
};


// The engine's form of the same guard, for the lifecycle hooks it walks.
// Logs the exception being handled as thrown by `hook` of `c`. Call it only inside a catch block.
inline void ReportHookException(const char* hook, Component* c) {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Exception(std::string(hook) + " of " + c->Owner()->Path() + " threw: " + e.what());
  } catch (...) {
    Log::Exception(std::string(hook) + " of " + c->Owner()->Path() + " threw");
  }
}

template <class Fn>
void Guarded(const char* hook, Component* c, Fn&& fn) {
  try {
    fn();
  } catch (...) {
    ReportHookException(hook, c);
  }
}

}  // namespace Platform
