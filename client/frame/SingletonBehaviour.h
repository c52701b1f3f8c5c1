#pragma once
// The client's single-instance component base. Instance() finds the first live T among all loaded
// screens (the persistent one included) or creates one on a new persistent object named
// "<qualified T name> (singleton)". Once the app has begun to quit it returns nullptr, and callers
// must cope with that. Destroying any T forgets the instance; the next Instance() searches again.
//
// T must define `static constexpr const char* kQualifiedName` (e.g.
// "Corvel.Application.Manager.GameManager"). Subclasses that override OnDestroy or
// OnApplicationQuit must call this base's version.
#include <mutex>
#include <string>

#include "platform/core/Engine.h"

namespace Corvel::Utility {

template <class T>
class SingletonBehaviour : public Platform::Component {
 public:
  static T* Instance() {
    if (applicationIsQuitting) return nullptr;
    if (!instance) {
      Platform::Engine* engine = Platform::Engine::Current();
      if (!engine) return nullptr;
      std::vector<T*> found = engine->FindComponents<T>();
      instance = found.empty() ? Platform::Weak<T>() : Platform::Weak<T>(found.front());
      if (found.size() < 2 && !instance) {
        std::lock_guard<std::mutex> lock(SyncObj());
        Platform::GameObject* host =
            engine->CreateObject(std::string(T::kQualifiedName) + " (singleton)");
        T* created = host->AddComponent<T>();
        instance = Platform::Weak<T>(created);
        engine->MarkPersistent(host);
      }
    }
    return instance.Get();
  }
  static void SetInstance(T* value) { instance = Platform::Weak<T>(value); }

  // Clears the per-type state (a new run in the same process, as tests make).
  static void ResetStatics() {
    instance.Reset();
    applicationIsQuitting = false;
  }
  static bool ApplicationIsQuitting() { return applicationIsQuitting; }

 protected:
  void OnApplicationQuit() override { applicationIsQuitting = true; }
  void OnDestroy() override { instance.Reset(); }

 private:
  static std::mutex& SyncObj() {
    static std::mutex m;
    return m;
  }
  static inline Platform::Weak<T> instance;
  static inline bool applicationIsQuitting = false;
};

}  // namespace Corvel::Utility
