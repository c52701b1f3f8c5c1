#pragma once
// One named state of an Animator, as written in a screen definition:
//   "Open": {"duration": 0.3, "loop": false,
//            "tracks": [{"target": "Window", "property": "alpha", "keys": [[0, 0], [0.3, 1]]}]}
// A track drives one property of one object (the target path is relative to the animator's
// object; "" or "." is that object): "active" (keys true/false, stepped), "alpha" (a number, on
// the target's AlphaGroup if it has one, else its first graphic), "scale" (a number or [x, y]) or
// "position" ([x, y], the anchored position). Keys are [time in seconds, value], in ascending
// time; between keys values move linearly, before the first key the first value holds, after the
// last the last. Without "duration" a state lasts until its last key.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/Ref.h"

namespace Platform {

class GameObject;
class Component;

struct AnimatorState {
  enum class Property { Active, Alpha, Scale, Position };
  struct Key {
    std::int64_t micros = 0;
    Vec2 value;  // active: x is 0 or 1; alpha: x
  };
  struct Track {
    std::string target;
    Property property = Property::Active;
    std::vector<Key> keys;
    Weak<GameObject> object;    // resolved when the definition has been built
    Weak<Component> alphaHost;  // the AlphaGroup or graphic an alpha track writes
  };

  std::string name;
  std::int64_t durationMicros = 0;
  bool loop = false;
  std::vector<Track> tracks;

  // Parses one state; throws DefinitionError naming the member that is wrong.
  static AnimatorState Parse(const std::string& name, const nlohmann::json& j);
  // The track's value at `micros` into the state.
  static Vec2 Sample(const Track& track, std::int64_t micros);
};

}  // namespace Platform
