#pragma once
// A template of a screen definition: instantiate it with Engine::Instantiate.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace Platform {

class SceneDefinition;

struct TemplateRef {
  std::shared_ptr<const SceneDefinition> definition;
  const nlohmann::json* node = nullptr;
  std::string name;
  bool IsSet() const { return definition && node; }
};

}  // namespace Platform
