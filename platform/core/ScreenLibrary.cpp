/*
 * Loads the theme when constructed and each prefab on first request. Prefab looks in its cache,
 * then checks the name, reads and parses the file, and stores the tree only if all of that
 * succeeded, so a failed prefab is tried afresh on the next call.
 */
#include "platform/core/ScreenLibrary.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "platform/core/DefinitionError.h"

namespace Platform {
namespace {

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Without '.' or '/', a name cannot lead out of the prefabs directory: "../theme" is refused at
// its first character.
bool IsPlainName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

ScreenLibrary::ScreenLibrary(std::string directory, std::string displayDirectory)
    : directory_(std::move(directory)), displayDirectory_(std::move(displayDirectory)) {
  // A missing or unreadable theme file is no error and leaves theme_ null.
  if (auto text = ReadFile(directory_ + "/theme.json")) {
    theme_ = Theme::Parse(*text, ThemeFileName());
  }
}

std::string ScreenLibrary::PrefabFileName(const std::string& name) const {
  return displayDirectory_ + "/prefabs/" + name + ".json";
}

const nlohmann::json& ScreenLibrary::Prefab(const std::string& name) {
  if (auto it = prefabs_.find(name); it != prefabs_.end()) return it->second;
  if (!IsPlainName(name)) {
    throw DefinitionError("'" + name +
                          "' is not a prefab name (letters, digits, '_' and '-' only)");
  }
  auto text = ReadFile(directory_ + "/prefabs/" + name + ".json");
  if (!text) {
    throw DefinitionError("no prefab '" + name + "' (" + PrefabFileName(name) + " cannot be read)");
  }
  nlohmann::json node;
  try {
    node = nlohmann::json::parse(*text);
  } catch (const nlohmann::json::parse_error& e) {
    throw DefinitionError(PrefabFileName(name) + ": not valid JSON: " + e.what());
  }
  if (!node.is_object()) {
    throw DefinitionError(PrefabFileName(name) + ": a prefab is one object {\"name\": ...}");
  }
  // Map entries do not move on later inserts, so the returned reference stays valid as more
  // prefabs are read.
  return prefabs_.emplace(name, std::move(node)).first->second;
}

}  // namespace Platform
