#pragma once
// Names of the preference entries that more than one part of the app reads or writes.
#include <string_view>

namespace Corvel::Application {

class PlayerPrefConstKey {
 public:
  static constexpr std::string_view AccessToken = "UserLogin_AccessToken";
  static constexpr std::string_view LastLoginDate = "LastLoginDate";
  static constexpr std::string_view FirstGacha = "FirstGacha";
};

}  // namespace Corvel::Application
