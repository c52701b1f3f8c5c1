#pragma once
// What of a URL may appear in a log line. A URL can carry an access token in its query or
// fragment, or a password in its user part, so logs show only the scheme, host and path:
// "https://host/path" for "https://user:pw@host/path?token=x#y". Anything logged about a URL goes
// through ForLog.
#include <string>
#include <string_view>

namespace Platform {

class SafeUrl {
 public:
  // Scheme, host (with port) and path; the user part, query and fragment left out. Control
  // characters are replaced by '?', so a hostile URL cannot forge log lines.
  static std::string ForLog(std::string_view url);
  // The scheme in lowercase ("https"), or "" when the URL has none.
  static std::string Scheme(std::string_view url);
};

}  // namespace Platform
