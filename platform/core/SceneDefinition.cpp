#include "platform/core/SceneDefinition.h"

#include <filesystem>
#include <fstream>

#include "platform/core/DefinitionBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/core/ScreenLibrary.h"

namespace Platform {

using nlohmann::json;

std::shared_ptr<SceneDefinition> SceneDefinition::Parse(const std::string& text,
                                                        const std::string& fileName,
                                                        std::shared_ptr<ScreenLibrary> library) {
  auto def = std::make_shared<SceneDefinition>();
  def->fileName_ = fileName;
  def->library_ = std::move(library);
  try {
    def->root_ = json::parse(text);
  } catch (const json::parse_error& e) {
    throw DefinitionError(fileName + ": not valid JSON: " + e.what());
  }
  if (!def->root_.is_object()) throw DefinitionError(fileName + ": the top must be an object");
  for (auto it = def->root_.begin(); it != def->root_.end(); ++it) {
    if (it.key() != "objects" && it.key() != "templates" && it.key() != "comment") {
      throw DefinitionError(fileName + ": unknown top-level member '" + it.key() +
                            "' (known: objects, templates)");
    }
  }
  if (def->root_.contains("objects") && !def->root_["objects"].is_array()) {
    throw DefinitionError(fileName + ": \"objects\" must be an array");
  }
  if (def->root_.contains("templates") && !def->root_["templates"].is_object()) {
    throw DefinitionError(fileName + ": \"templates\" must be an object of named objects");
  }
  return def;
}

std::shared_ptr<SceneDefinition> SceneDefinition::LoadFile(const std::string& path,
                                                           const std::string& displayName) {
  const std::string directory = path.substr(0, path.rfind('/'));
  // Read into a string reserved at the file's size: no stream buffer, no growing copies.
  std::ifstream in;
  in.rdbuf()->pubsetbuf(nullptr, 0);
  in.open(path, std::ios::binary);
  if (!in) {
    throw DefinitionError(displayName + ": cannot be read (is the screens directory '" + directory +
                          "' right? set --screens)");
  }
  std::string text;
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(path, sizeError);
  if (!sizeError) text.reserve(std::size_t(size));
  char chunk[16 * 1024];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, std::size_t(in.gcount()));
  }
  auto slash = displayName.rfind('/');
  auto library = std::make_shared<ScreenLibrary>(
      directory, slash == std::string::npos ? std::string(".") : displayName.substr(0, slash));
  return Parse(text, displayName, std::move(library));
}

const nlohmann::json* SceneDefinition::FindTemplate(const std::string& name) const {
  auto t = root_.find("templates");
  if (t == root_.end()) return nullptr;
  auto it = t->find(name);
  return it == t->end() ? nullptr : &*it;
}

void SceneDefinition::BuildRoots(const ComponentRegistry& registry,
                                 std::vector<std::unique_ptr<GameObject>>& out,
                                 const std::string& /*sceneName*/) {
  std::vector<std::unique_ptr<GameObject>> built;
  if (auto it = root_.find("objects"); it != root_.end()) {
    DefinitionBuilder b(*this, registry, library_.get());
    built = b.BuildScene(*it);
  }
  // Templates are checked now too, so a bad one fails when its scene loads, not when first used.
  if (auto t = root_.find("templates"); t != root_.end()) {
    for (auto it = t->begin(); it != t->end(); ++it) BuildTemplate(registry, *it, it.key());
  }
  // The objects are built: their JSON (most of a long screen's) is not needed again, and goes
  // now, while it is fresh in the cache, rather than with the scene.
  root_.erase("objects");
  out.reserve(out.size() + built.size());
  for (auto& r : built) out.push_back(std::move(r));
}

std::unique_ptr<GameObject> SceneDefinition::BuildTemplate(const ComponentRegistry& registry,
                                                           const nlohmann::json& node,
                                                           const std::string& templateName) const {
  DefinitionBuilder b(*this, registry, library_.get());
  return b.BuildTemplate(node, templateName);
}

}  // namespace Platform
