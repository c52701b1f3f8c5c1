#pragma once
// One line per answered request: method, path, query, status and answer size. The values of
// "access_token" (and any form field that could hold one) are replaced by "[redacted]" before the
// line is written, so a token never reaches the log whatever the client sends.
#include <httplib.h>

#include <string>

namespace Corvel::Server {

class AccessLog {
 public:
  static std::string Line(const httplib::Request& request, const httplib::Response& response);
  static std::string Line(const httplib::Request& request, int status, std::size_t bytes);
};

}  // namespace Corvel::Server
