/*
 * Turns the JSON of one animator state into tracks of timed keys, and works out a track's value at
 * a given moment. Parse checks the members and passes each raw key value to KeyValue, which reads
 * it according to the track's property; a failed check throws through Bad. Times become whole
 * microseconds on the way in, so order and range checks are integer comparisons. Sample relies on
 * what Parse enforces: at least one key per track, in ascending time.
 */
#include "platform/ui/AnimatorState.h"

#include <cmath>

#include "platform/core/ComponentRegistry.h"

namespace Platform {
namespace {

// Must not return: callers go on to use the value they have just checked without an else branch. A
// negative duration in state Open is reported under states.Open.duration.
[[noreturn]] void Bad(const std::string& where, const std::string& what) {
  throw DefinitionError("states." + where + ": " + what);
}

std::int64_t ToMicros(double seconds) {
  return std::int64_t(std::llround(seconds * 1e6));
}

Vec2 KeyValue(AnimatorState::Property p, const nlohmann::json& v, const std::string& where) {
  using P = AnimatorState::Property;
  switch (p) {
    case P::Active:
      if (!v.is_boolean()) Bad(where, "an active key takes true or false");
      return {v.get<bool>() ? 1.0f : 0.0f, 0};
    case P::Alpha:
      if (!v.is_number()) Bad(where, "an alpha key takes a number");
      return {v.get<float>(), 0};
    case P::Scale:
      // One number scales both axes, so 1.5 becomes (1.5, 1.5). Anything else falls through to the
      // pair check shared with position.
      if (v.is_number()) return {v.get<float>(), v.get<float>()};
      [[fallthrough]];
    case P::Position:
      if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
        Bad(where,
            p == P::Scale ? "a scale key takes a number or [x, y]" : "a position key takes [x, y]");
      }
      return {v[0].get<float>(), v[1].get<float>()};
  }
  return {};
}

}  // namespace

AnimatorState AnimatorState::Parse(const std::string& name, const nlohmann::json& j) {
  AnimatorState s;
  s.name = name;
  if (!j.is_object()) Bad(name, "a state is an object {\"duration\", \"loop\", \"tracks\"}");
  bool hasDuration = false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "duration") {
      if (!it->is_number() || it->get<double>() < 0)
        Bad(name + ".duration", "expected seconds >= 0");
      s.durationMicros = ToMicros(it->get<double>());
      hasDuration = true;
    } else if (k == "loop") {
      if (!it->is_boolean()) Bad(name + ".loop", "expected true or false");
      s.loop = it->get<bool>();
    } else if (k == "tracks") {
      // Only the type is checked here. The tracks are read after this loop, so an unknown state
      // member is reported before any mistake inside a track.
      if (!it->is_array()) Bad(name + ".tracks", "expected an array of tracks");
    } else if (k != "comment") {
      Bad(name + "." + k, "unknown state member (known: duration, loop, tracks)");
    }
  }
  std::int64_t lastKey = 0;
  if (auto t = j.find("tracks"); t != j.end()) {
    for (std::size_t i = 0; i < t->size(); ++i) {
      const nlohmann::json& tj = (*t)[i];
      std::string where = name + ".tracks[" + std::to_string(i) + "]";
      if (!tj.is_object()) Bad(where, "a track is an object {\"target\", \"property\", \"keys\"}");
      Track track;
      for (auto it = tj.begin(); it != tj.end(); ++it) {
        if (it.key() != "target" && it.key() != "property" && it.key() != "keys" &&
            it.key() != "comment") {
          Bad(where + "." + it.key(), "unknown track member (known: target, property, keys)");
        }
      }
      if (auto m = tj.find("target"); m != tj.end()) {
        if (!m->is_string()) Bad(where + ".target", "expected a path relative to the animator");
        track.target = m->get<std::string>();
      }
      // The property has to be known before the keys are read, because it decides which JSON type
      // a key value may have.
      auto prop = tj.find("property");
      if (prop == tj.end() || !prop->is_string()) {
        Bad(where + ".property", "expected \"active\", \"alpha\", \"scale\" or \"position\"");
      }
      const std::string& pn = prop->get_ref<const std::string&>();
      if (pn == "active")
        track.property = Property::Active;
      else if (pn == "alpha")
        track.property = Property::Alpha;
      else if (pn == "scale")
        track.property = Property::Scale;
      else if (pn == "position")
        track.property = Property::Position;
      else
        Bad(where + ".property", "expected \"active\", \"alpha\", \"scale\" or \"position\"");
      auto keys = tj.find("keys");
      if (keys == tj.end() || !keys->is_array() || keys->empty()) {
        Bad(where + ".keys", "expected a non-empty array of [time, value]");
      }
      for (std::size_t k = 0; k < keys->size(); ++k) {
        const nlohmann::json& kj = (*keys)[k];
        std::string kw = where + ".keys[" + std::to_string(k) + "]";
        if (!kj.is_array() || kj.size() != 2 || !kj[0].is_number() || kj[0].get<double>() < 0) {
          Bad(kw, "a key is [time in seconds >= 0, value]");
        }
        Key key{ToMicros(kj[0].get<double>()), KeyValue(track.property, kj[1], kw)};
        // Compared after rounding to microseconds. Equal times are allowed and make a jump: with
        // keys [0, 0], [0.5, 0], [0.5, 1], [1, 1] the value is still 0 at 0.5 s and 1 from the
        // next microsecond.
        if (!track.keys.empty() && key.micros < track.keys.back().micros) {
          Bad(kw, "keys must be in ascending time");
        }
        track.keys.push_back(key);
      }
      // Keys ascend, so the last key of a track is also its latest.
      if (track.keys.back().micros > lastKey) lastKey = track.keys.back().micros;
      s.tracks.push_back(std::move(track));
    }
  }
  // An explicit duration is kept even when keys lie beyond it. Without one, tracks ending at 0.2
  // and 0.3 s give 300000, and a state with no tracks gets 0.
  if (!hasDuration) s.durationMicros = lastKey;
  return s;
}

Vec2 AnimatorState::Sample(const Track& track, std::int64_t micros) {
  const auto& keys = track.keys;
  // Needs a non-empty track, also for states built in code. These two returns leave only times
  // strictly between the first and last key, so the search below cannot run off the end.
  if (micros <= keys.front().micros) return keys.front().value;
  if (micros >= keys.back().micros) return keys.back().value;
  std::size_t i = 1;
  while (keys[i].micros < micros) ++i;
  // Here a.micros < micros <= b.micros, so the division below never has a zero divisor, even when
  // keys share a time.
  const Key& a = keys[i - 1];
  const Key& b = keys[i];
  if (track.property == Property::Active) return micros >= b.micros ? b.value : a.value;
  // With keys [0, 0] and [0.3, 1], 75000 microseconds gives f = 0.25 and a value of 0.25.
  double f = double(micros - a.micros) / double(b.micros - a.micros);
  return {float(a.value.x + (b.value.x - a.value.x) * f),
          float(a.value.y + (b.value.y - a.value.y) * f)};
}

}  // namespace Platform
