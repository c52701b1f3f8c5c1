#pragma once
// The framework's single-instance component base. Every framework singleton lives as a component
// on one persistent host object, "Quivo_Instance", found among the loaded screens or created on
// first use. There is no quitting flag and no lock; a destroyed instance is noticed by its
// handle, not by a destroy hook. Subclasses that override Awake must call this base's Awake.
#include <string>

#include "platform/core/Engine.h"

namespace Quivo::Core {

template <class T>
class SingletonBehaviour : public Platform::Component {
 public:
  static constexpr const char* instanceObjectNameConst = "Quivo_Instance";

  static T* Instance() {
    EnsureInstance();
    return instance.Get();
  }
  // Whether the host object exists; never creates anything.
  static bool isInstanceObjectExist() {
    if (instanceObject) return true;
    return FindHost() != nullptr;
  }
  static void ResetStatics() {
    instance.Reset();
    instanceObject.Reset();
  }

  void Awake() override { EnsureInstance(); }

 private:
  static Platform::GameObject* FindHost() {
    Platform::Engine* engine = Platform::Engine::Current();
    if (!engine) return nullptr;
    Platform::GameObject* host = nullptr;
    engine->VisitAll([&](Platform::GameObject* o) {
      if (!host && !o->IsDestroying() && o->Name() == instanceObjectNameConst) host = o;
    });
    return host;
  }

  static void EnsureInstance() {
    Platform::Engine* engine = Platform::Engine::Current();
    if (!engine) return;
    if (!instanceObject) {
      Platform::GameObject* host = FindHost();
      if (!host) host = engine->CreateObject(instanceObjectNameConst);
      instanceObject = Platform::Weak<Platform::GameObject>(host);
      engine->MarkPersistent(host);
    }
    Platform::GameObject* host = instanceObject.Get();
    T* existing = host->GetComponent<T>();
    if (!existing) existing = host->AddComponent<T>();
    instance = Platform::Weak<T>(existing);
  }

  static inline Platform::Weak<T> instance;
  static inline Platform::Weak<Platform::GameObject> instanceObject;
};

}  // namespace Quivo::Core
