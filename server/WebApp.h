#pragma once
// Serves the browser build of the client (the folder scripts/web makes: index.html, corvel.js,
// corvel.wasm, corvel.data) under /app/, from the same origin as the API and the pictures.
//
// Every answer carries the headers the page needs: Cross-Origin-Opener-Policy same-origin and
// Cross-Origin-Embedder-Policy require-corp (the page is cross-origin isolated, which threads
// need), the right type for each file (application/wasm streams compile only with it), and
// no-cache so a rebuilt app is picked up on reload (the browser still revalidates). The files
// are read and gzip-compressed once, when the server starts; an answer is compressed when the
// request accepts gzip and compression made the file smaller.
//
// Hazard: files added to or changed in the folder after the start are not seen until a restart.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "server/HttpReply.h"

namespace Corvel::Server {

class WebApp {
 public:
  // Reads every file directly in `dir`; throws, naming the folder, when it cannot be read or has
  // no index.html.
  explicit WebApp(const std::filesystem::path& dir);

  // Answers a GET or HEAD of a path under /app/ ("/app/" is the index; "/app" redirects there).
  void Serve(const std::string& path, const std::string& acceptEncoding, HttpReply& reply) const;

  static constexpr const char* kPrefix = "/app/";

 private:
  struct File {
    std::string type;
    std::shared_ptr<const std::string> plain;
    std::shared_ptr<const std::string> gzip;  // null when compression does not pay
  };
  std::map<std::string, File, std::less<>> files_;
};

}  // namespace Corvel::Server
