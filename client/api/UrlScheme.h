#pragma once
// Joins address parts with single slashes: every leading and trailing "/" of each part is
// removed and the parts are joined with "/". Slashes inside a part ("https://") stay. Empty parts
// are kept, so an empty last part leaves the result ending in "/".
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel::Scripts::Controller::Core {

class UrlScheme {
 public:
  static std::string Combine(std::initializer_list<std::string_view> urls);
  static std::string Combine(const std::vector<std::string>& urls);
};

}  // namespace Corvel::Scripts::Controller::Core
