#pragma once
// Runs one lifecycle hook of a component; an exception it throws is logged with the object's path
// and does not stop the engine or the hooks of other components.
#include <exception>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace Platform {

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
