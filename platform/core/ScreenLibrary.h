#pragma once
// The files of a screens directory that every definition may use besides its own: the theme
// (theme.json) and the prefabs (prefabs/<Name>.json, each one object tree). A definition loaded
// from a file keeps its directory's library, so templates instantiated later, and their prefabs,
// need no disk access. Prefabs are read on first use and kept for the library's lifetime; a new
// scene load makes a new library, so edited files are seen at the next load.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Theme.h"

namespace Platform {

class ScreenLibrary {
 public:
  // `directory` is the screens directory on disk; `displayDirectory` how messages name it
  // ("screens"). Reads the theme if there is one; throws DefinitionError for a bad one.
  ScreenLibrary(std::string directory, std::string displayDirectory);

  // Null when the directory has no theme.json.
  const Theme* GetTheme() const { return theme_.get(); }
  std::string ThemeFileName() const { return displayDirectory_ + "/theme.json"; }

  // The prefab's object tree. Throws DefinitionError (without the placing file's location) when
  // the name is not a plain file name, the file is missing, or it is not a JSON object.
  const nlohmann::json& Prefab(const std::string& name);
  std::string PrefabFileName(const std::string& name) const;

 private:
  std::string directory_;
  std::string displayDirectory_;
  std::shared_ptr<const Theme> theme_;
  std::map<std::string, nlohmann::json> prefabs_;
};

}  // namespace Platform
