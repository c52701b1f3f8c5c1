#pragma once
// The app's settings (API base, web host, image host, CA file, cache dir, screens dir, font):
// named texts decided at start-up from flags, else environment variables, else defaults.
// Screen definitions may refer to them as ${name}.
#include <map>
#include <optional>
#include <string>

namespace Platform {

class Settings {
 public:
  static void Set(const std::string& name, std::string value);
  static std::optional<std::string> Find(const std::string& name);
  // The value, or the empty text when unset.
  static std::string Get(const std::string& name);
  static bool Has(const std::string& name);
  static void Clear();
  static const std::map<std::string, std::string>& All();
};

}  // namespace Platform
