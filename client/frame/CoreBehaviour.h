#pragma once
// A component base with plain lifecycle hooks and the app's suspend/launch notifications:
// registers with LunchListener when created, calls OnInterval once per frame while enabled, and
// unregisters when destroyed. Subclasses override the On* hooks, not the engine hooks.
#include <string>

#include "client/frame/ILunchHandler.h"
#include "platform/core/Engine.h"

namespace Quivo::InitializerBase {

class CoreBehaviour : public Platform::Component, public Quivo::ApplicationUtility::ILunchHandler {
 public:
  CoreBehaviour();

  virtual void OnInstantiated() {}
  virtual void OnStart() {}
  virtual void OnRemove() {}
  virtual void OnInterval() {}
  void OnSuspend() override {}
  void OnLunch() override {}

  bool IsDestroy() const { return isDestroy; }
  bool IsDisable() const { return isDisable; }
  const std::string& HandlerKey() const { return key_; }

  void Awake() final;
  void Start() final;
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 private:
  Platform::Routine IntervalRoutine();

  std::string key_;
  bool isDestroy = false;
  bool isDisable = false;
};

}  // namespace Quivo::InitializerBase
