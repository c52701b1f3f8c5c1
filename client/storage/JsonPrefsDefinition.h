#pragma once
// Where the preference file lives: the cache directory + "/" + company + "." + product +
// ".sd.json". Built on every call, so a change of the cache directory or of the app identity
// (tests do both) takes effect at once. The ".json" ending keeps the file through the start-up
// cache clearing, which spares files whose extension contains "json".
#include <string>

namespace Corvel::Data {

class JsonPrefsDefinition {
 public:
  // Throws std::runtime_error when the cache directory cannot be created.
  static std::string FilePath();
};

}  // namespace Corvel::Data
