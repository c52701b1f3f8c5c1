/*
 * Cuts a URL down to what a log line may show by scanning its text, without rejecting malformed
 * input; ForLog relies on Scheme, which returns an empty string when the part before the first
 * colon breaks the scheme grammar.
 */
#include "platform/os/SafeUrl.h"

#include <cctype>

namespace Platform {

std::string SafeUrl::Scheme(std::string_view url) {
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), then ":"
  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
    scheme.push_back(static_cast<char>(std::tolower(c)));
  }
  return scheme;
}

std::string SafeUrl::ForLog(std::string_view url) {
  std::string scheme = Scheme(url);
  std::string_view rest = url.substr(scheme.empty() ? 0 : scheme.size() + 1);
  // Done before the authority is looked for, so a '/' or '@' inside the query cannot shift the
  // cuts below.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string out = scheme.empty() ? std::string() : scheme + ":";
  if (rest.substr(0, 2) == "//") {
    out += "//";
    rest.remove_prefix(2);
    std::size_t authorityEnd = rest.find('/');
    std::string_view authority = rest.substr(0, authorityEnd);
    // The last '@' ends the user part: "u:p@q@host" leaves "host", while cutting at the first
    // would leave "q@host".
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      rest.remove_prefix(at + 1);
    }
  }
  for (char c : rest) {
    unsigned char u = static_cast<unsigned char>(c);
    out.push_back(u < 0x20 || u == 0x7f ? '?' : c);
  }
  return out;
}

}  // namespace Platform
