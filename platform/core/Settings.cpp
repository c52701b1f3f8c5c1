/*
 * Keeps the settings in one process-wide map that the static methods share; nothing here locks it.
 */
#include "platform/core/Settings.h"

namespace Platform {
namespace {
std::map<std::string, std::string>& Store() {
  // Built on first use, so it is ready even for calls made during static initialisation.
  static std::map<std::string, std::string> store;
  return store;
}
}  // namespace

void Settings::Set(const std::string& name, std::string value) {
  Store()[name] = std::move(value);
}

std::optional<std::string> Settings::Find(const std::string& name) {
  auto it = Store().find(name);
  if (it == Store().end()) return std::nullopt;
  return it->second;
}

std::string Settings::Get(const std::string& name) {
  return Find(name).value_or(std::string());
}
bool Settings::Has(const std::string& name) {
  return Store().count(name) != 0;
}
void Settings::Clear() {
  Store().clear();
}
// Refers to the live map, so later Set and Clear calls show through.
const std::map<std::string, std::string>& Settings::All() {
  return Store();
}

}  // namespace Platform
