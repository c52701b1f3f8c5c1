#pragma once
// What a field loader may ask while a definition is being applied: the objects of the tree being
// built, the file's templates, the theme's colours, deferral until the whole tree exists, and
// settings expansion. Every lookup that finds nothing throws DefinitionError saying what is
// missing; the builder adds the file, object path and field.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/Signal.h"
#include "platform/core/TemplateRef.h"

namespace Platform {

class ComponentRegistry;
class GameObject;

class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // An object by path inside the definition being built (relative to the template or prefab the
  // field is written in); throws DefinitionError if absent.
  virtual GameObject* ResolveObject(std::string_view path) = 0;
  virtual TemplateRef ResolveTemplate(const std::string& name) = 0;
  // A colour named in the theme ("navy"); throws DefinitionError for an unknown name.
  virtual Color ResolveColor(const std::string& name) = 0;
  // Runs after the whole tree exists (references are resolved this way), while the definition's
  // JSON is still alive: a deferred step may keep pointers to the nodes it was given.
  virtual void Defer(std::function<void()> fn) = 0;
  // ${name} settings replaced by their values; throws for an unknown setting.
  virtual std::string Expand(const std::string& text) = 0;
  // The object whose component is being loaded.
  virtual GameObject* CurrentObject() = 0;
  virtual const ComponentRegistry& Registry() = 0;
  // The connections made from the definition to `signal` so far: a later value of the same field
  // (a prefab override) replaces them instead of adding to them.
  virtual std::vector<Connection>& BoundConnections(const void* signal) = 0;
};

}  // namespace Platform
