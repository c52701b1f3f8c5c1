#pragma once
// Plays named states defined in the screen definition (see AnimatorState.h for the format):
//   {"type": "Animator", "defaultState": "Idle", "states": {"Idle": {...}, "Open": {...}}}
// Play(name) starts a state from its beginning, replacing the one playing. The first sample is
// taken in the late phase of the frame Play was called in (time 0), then each frame on the frame
// clock; a state that does not loop applies its last values at its end and stops, a looping one
// wraps around. The default state plays whenever the animator becomes enabled. Time does not run
// while the animator's object is inactive.
//
// Track targets are resolved when the definition is built: a path that names no object, or an
// alpha track on an object without an AlphaGroup or graphic, fails the load.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/ui/AnimatorState.h"

namespace Platform {

class UiSystems;

class Animator : public Component {
 public:
  static void DeclareFields(FieldList<Animator>& f);

  // Starts the named state. An unknown name is logged as an error and changes nothing.
  bool Play(const std::string& stateName);
  void Stop() { playing_ = false; }
  bool IsPlaying() const { return playing_; }
  bool HasState(const std::string& stateName) const { return FindState(stateName) != nullptr; }
  // The state playing or last played ("" before any).
  const std::string& CurrentStateName() const;
  // Time into the current state over its duration: 0 at the start, 1 at the end (for a looping
  // state, of the current pass).
  double NormalizedTime() const;
  const std::vector<AnimatorState>& States() const { return states_; }

  // Adds a state in code (replacing one of the same name). Its targets resolve against this
  // animator's object now; throws DefinitionError when one cannot be found.
  void AddState(AnimatorState state);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }

  // The late phase: advance to `nowMicros` on the frame clock and apply the values.
  void LateStep(std::int64_t nowMicros);

 private:
  const AnimatorState* FindState(const std::string& name) const;
  void ResolveTargets(AnimatorState& state);
  void Apply(const AnimatorState& state, std::int64_t micros);

  std::string defaultState;
  std::vector<AnimatorState> states_;
  int current_ = -1;
  bool playing_ = false;
  bool fresh_ = false;  // started since the last step: sample at 0 without advancing
  bool resumed_ = false;
  std::int64_t elapsed_ = 0;
  std::int64_t lastMicros_ = 0;
  std::weak_ptr<UiSystems> systems_;
};

}  // namespace Platform
