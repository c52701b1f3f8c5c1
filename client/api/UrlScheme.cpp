/*
 * Both overloads feed one template that trims each part and appends it to the result, so equal
 * parts give equal addresses.
 */
#include "client/api/UrlScheme.h"

namespace Corvel::Scripts::Controller::Core {

namespace {

// Only the view shrinks, nothing is copied; a part made of slashes alone becomes empty.
std::string_view Trim(std::string_view part) {
  while (!part.empty() && part.front() == '/') part.remove_prefix(1);
  while (!part.empty() && part.back() == '/') part.remove_suffix(1);
  return part;
}

template <class Range>
std::string Join(const Range& urls) {
  std::string out;
  bool first = true;
  for (std::string_view part : urls) {
    // The flag decides, not whether `out` is empty, so an empty first part still counts: {"", "a"}
    // gives "/a".
    if (!first) out += '/';
    first = false;
    out += Trim(part);
  }
  return out;
}

}  // namespace

std::string UrlScheme::Combine(std::initializer_list<std::string_view> urls) {
  return Join(urls);
}

std::string UrlScheme::Combine(const std::vector<std::string>& urls) {
  return Join(urls);
}

}  // namespace Corvel::Scripts::Controller::Core
