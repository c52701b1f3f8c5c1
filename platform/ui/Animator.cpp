/*
 * Plays keyframed states on UI objects: loading or AddState fills states_, Play selects one by
 * index, and LateStep advances its time and has Apply write the sampled values to the track
 * targets. A state moves nothing until its targets are resolved, which loading defers and AddState
 * does at once. Enabling registers the animator with the current UiSystems and starts the default
 * state, if one is named. The flags fresh_ and resumed_ tell LateStep when the time since
 * lastMicros_ must not be counted.
 */
#include "platform/ui/Animator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystems.h"

namespace Platform {

void Animator::DeclareFields(FieldList<Animator>& f) {
  f.Add("defaultState", &Animator::defaultState).Method("Play", &Animator::Play);
  f.Fields().push_back(
      {"states", [](Component& c, const nlohmann::json& j, LoadContext& ctx) {
         auto& self = static_cast<Animator&>(c);
         if (!j.is_object()) {
           throw DefinitionError("expected an object of named states {\"Name\": {...}}");
         }
         self.states_.clear();
         for (auto it = j.begin(); it != j.end(); ++it) {
           self.states_.push_back(AnimatorState::Parse(it.key(), *it));
         }
         // Targets may be defined after the animator in the file.
         Weak<Animator> weak(&self);
         ctx.Defer([weak] {
           if (Animator* a = weak.Get()) {
             for (auto& s : a->states_) a->ResolveTargets(s);
             // An empty defaultState is accepted and means that enabling starts nothing.
             if (!a->defaultState.empty() && !a->FindState(a->defaultState)) {
               throw DefinitionError("defaultState: no state named '" + a->defaultState + "'");
             }
           }
         });
       }});
}

void Animator::ResolveTargets(AnimatorState& state) {
  for (std::size_t i = 0; i < state.tracks.size(); ++i) {
    auto& track = state.tracks[i];
    std::string where = "states." + state.name + ".tracks[" + std::to_string(i) + "]";
    GameObject* target = Owner()->FindPath(track.target);
    if (!target) {
      throw DefinitionError(where + ".target: no object '" + track.target +
                            "' below the animator's object");
    }
    track.object = Weak<GameObject>(target);
    if (track.property == AnimatorState::Property::Alpha) {
      // An AlphaGroup wins over a graphic on the same object, so the track then fades the whole
      // subtree instead of one drawing.
      Component* host = target->GetComponent<AlphaGroup>();
      if (!host) host = target->GetComponent<Graphic>();
      if (!host) {
        throw DefinitionError(where + ": an alpha track needs an AlphaGroup or a graphic on '" +
                              track.target + "'");
      }
      track.alphaHost = Weak<Component>(host);
    }
  }
}

void Animator::AddState(AnimatorState state) {
  // Resolving comes first so that a throw leaves states_ unchanged.
  ResolveTargets(state);
  for (auto& s : states_) {
    if (s.name == state.name) {
      // Overwriting in place keeps the indices stable, so current_ still refers to the state of
      // the same name.
      s = std::move(state);
      return;
    }
  }
  states_.push_back(std::move(state));
}

const AnimatorState* Animator::FindState(const std::string& name) const {
  for (const auto& s : states_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

bool Animator::Play(const std::string& stateName) {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == stateName) {
      current_ = int(i);
      playing_ = true;
      // The frame time is not known here; the flag makes the next LateStep sample at 0 and take
      // its own time as the base.
      fresh_ = true;
      elapsed_ = 0;
      return true;
    }
  }
  Log::Error("Animator on " + (Owner() ? Owner()->Path() : std::string("?")) + " has no state '" +
             stateName + "'; add it to the screen definition");
  return false;
}

const std::string& Animator::CurrentStateName() const {
  static const std::string none;
  return current_ >= 0 ? states_[std::size_t(current_)].name : none;
}

double Animator::NormalizedTime() const {
  if (current_ < 0) return 0;
  const auto& s = states_[std::size_t(current_)];
  // Avoids a division by zero: a state without duration reads 0 until LateStep has applied it,
  // then 1.
  if (s.durationMicros <= 0) return playing_ ? 0 : 1;
  return double(elapsed_) / double(s.durationMicros);
}

void Animator::OnEnable() {
  if (auto systems = UiSystems::Current()) {
    systems->AddAnimator(this);
    systems_ = systems;
  }
  // A state left playing across a disable keeps elapsed_: last stepped at 1 s and enabled again at
  // 5 s, it continues where it was instead of jumping 4 s.
  resumed_ = true;
  if (!defaultState.empty()) Play(defaultState);
}

void Animator::OnDisable() {
  if (auto systems = systems_.lock()) systems->RemoveAnimator(this);
  // OnDestroy runs this too; after the reset a second call finds no system and removes nothing.
  systems_.reset();
}

void Animator::LateStep(std::int64_t now) {
  if (!playing_ || current_ < 0) {
    lastMicros_ = now;
    resumed_ = false;
    return;
  }
  const AnimatorState& s = states_[std::size_t(current_)];
  if (fresh_) {
    fresh_ = false;
    elapsed_ = 0;
  } else if (!resumed_) {
    elapsed_ += now - lastMicros_;
  }
  resumed_ = false;
  lastMicros_ = now;
  std::int64_t at = elapsed_;
  if (at >= s.durationMicros) {
    // The overshoot carries into the next pass: 350000 in a state of 300000 continues at 50000. A
    // looping state of zero duration takes the other branch, which keeps the modulo from dividing
    // by zero.
    if (s.loop && s.durationMicros > 0) {
      elapsed_ %= s.durationMicros;
      at = elapsed_;
    } else {
      // Clamping makes the Apply below write the values at the exact end, even when the frame
      // overshot it.
      elapsed_ = at = s.durationMicros;
      playing_ = false;
    }
  }
  // Applying may deactivate this animator's own object; nothing of `this` is used after it that
  // a deactivation would invalidate (the component lives until the end of the frame at least).
  Apply(s, at);
}

void Animator::Apply(const AnimatorState& state, std::int64_t micros) {
  for (const auto& track : state.tracks) {
    GameObject* o = track.object.Get();
    // A target destroyed since it was resolved is skipped; the remaining tracks still apply.
    if (!o) continue;
    Vec2 v = AnimatorState::Sample(track, micros);
    switch (track.property) {
      case AnimatorState::Property::Active:
        o->SetActive(v.x >= 0.5f);
        break;
      case AnimatorState::Property::Alpha:
        if (auto* g = dynamic_cast<AlphaGroup*>(track.alphaHost.Get())) {
          g->SetAlpha(v.x);
        } else if (auto* gr = dynamic_cast<Graphic*>(track.alphaHost.Get())) {
          gr->SetAlpha(v.x);
        }
        break;
      case AnimatorState::Property::Scale:
        o->MutableRect().localScale = v;
        break;
      case AnimatorState::Property::Position:
        o->MutableRect().anchoredPosition = v;
        break;
    }
  }
}

}  // namespace Platform
