/*
 * Formats one log line from a request and the outcome of its answer. httplib delivers path and
 * parameters already decoded, so both are percent-encoded again before they are joined into the
 * line.
 */
#include "server/AccessLog.h"

#include <fmt/format.h>

#include "platform/text/PercentEncoding.h"

namespace Corvel::Server {

std::string AccessLog::Line(const httplib::Request& request, const httplib::Response& response) {
  return Line(request, response.status, response.body.size());
}

std::string AccessLog::Line(const httplib::Request& request, int status, std::size_t bytes) {
  std::string query;
  // Form fields of a POST land in params too; only query parameters belong in the log.
  bool formPost = request.method == "POST";
  if (!formPost) {
    for (const auto& [key, value] : request.params) {
      query += query.empty() ? "?" : "&";
      query += Platform::Text::PercentEncode(key);
      query += "=";
      query +=
          key == "access_token" ? std::string("[redacted]") : Platform::Text::PercentEncode(value);
    }
  }
  std::string path;
  std::size_t start = 0;
  // The "<=" lets a trailing slash yield a last empty segment: "/a/" gives "", "a" and "", and is
  // written back as "/a/". Encoding segment by segment keeps the separators themselves unencoded.
  while (start <= request.path.size()) {
    auto slash = request.path.find('/', start);
    if (slash == std::string::npos) slash = request.path.size();
    path +=
        Platform::Text::PercentEncode(std::string_view(request.path).substr(start, slash - start));
    if (slash < request.path.size()) path += '/';
    // After the last segment this is one past the size, which ends the loop.
    start = slash + 1;
  }
  return fmt::format("{} \"{} {}{}\" {} {}", request.remote_addr, request.method, path, query,
                     status, bytes);
}

}  // namespace Corvel::Server
