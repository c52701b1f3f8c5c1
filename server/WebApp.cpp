/*
 * Loads a folder into memory at construction and answers requests from that map alone. For each
 * regular file the constructor picks a content type by extension, keeps the bytes and, where it is
 * smaller, a gzip copy. Serve looks the name up and hands the reply a shared pointer to one of the
 * two buffers. It is const and leaves the map as the constructor filled it.
 */
#include "server/WebApp.h"

#include <fmt/format.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Corvel::Server {

namespace {

// The match is case-sensitive and uses the last extension with its dot: "a.min.js" is looked up as
// ".js", while "A.PNG" falls back to the generic binary type.
std::string TypeOf(const std::filesystem::path& file) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".json", "application/json; charset=utf-8"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
  };
  auto found = types.find(file.extension().string());
  return found == types.end() ? "application/octet-stream" : found->second;
}

// gzip (not raw deflate): what "Content-Encoding: gzip" names.
std::string Gzip(const std::string& bytes) {
  z_stream stream{};
  // 15 is the window size in bits (32 KB); adding 16 makes zlib write the gzip header and trailer
  // instead of its own.
  if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("zlib could not start compressing (out of memory?)");
  }
  // The bound covers the worst case, so one deflate call with Z_FINISH can reach the end of the
  // stream without growing the buffer.
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  // Runs before the result is checked, so the throw below does not leak zlib's state.
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("zlib could not compress a file");
  return out;
}

bool AcceptsGzip(const std::string& acceptEncoding) {
  // Enough for browsers, which send "gzip, deflate, br" and never "gzip;q=0".
  return acceptEncoding.find("gzip") != std::string::npos;
}

}  // namespace

WebApp::WebApp(const std::filesystem::path& dir) {
  std::error_code error;
  // A folder that cannot be opened sets error and gives an empty range, so the body is skipped and
  // the check after the loop reports it.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The test is on in, not bytes: an empty file sets the fail bit on bytes because nothing was
    // inserted, yet it is valid and is kept as an empty string.
    if (!in) throw std::runtime_error(fmt::format("cannot read {}", entry.path().string()));
    File file;
    file.type = TypeOf(entry.path());
    auto plain = std::make_shared<const std::string>(bytes.str());
    std::string packed = Gzip(*plain);
    // An empty file grows by the gzip header and trailer, so its gzip pointer stays null and it
    // goes out plain.
    if (packed.size() < plain->size()) file.gzip = std::make_shared<const std::string>(packed);
    file.plain = std::move(plain);
    files_[entry.path().filename().string()] = std::move(file);
  }
  if (error) {
    throw std::runtime_error(fmt::format("cannot read the web app folder {} ({}); build it with "
                                         "scripts/web or fix --web-app",
                                         dir.string(), error.message()));
  }
  if (!files_.count("index.html")) {
    throw std::runtime_error(fmt::format(
        "the web app folder {} has no index.html; build it with scripts/web", dir.string()));
  }
}

void WebApp::Serve(const std::string& path, const std::string& acceptEncoding,
                   HttpReply& reply) const {
  auto& response = reply.response;
  if (path == "/app") {
    // The page's relative addresses (corvel.js beside it) need the folder's slash.
    response.status = 301;
    response.set_header("Location", kPrefix);
    return;
  }
  // 5 is the length of "/app/": "/app/corvel.js" gives "corvel.js", and "/app/" alone gives the
  // index.
  std::string name = path.size() > 5 ? path.substr(5) : "index.html";
  auto found = files_.find(name);
  // No folders: every file sits directly in the app's folder.
  if (found == files_.end() || name.find('/') != std::string::npos) {
    response.status = 404;
    response.set_content("Not found\n", "text/plain; charset=utf-8");
    return;
  }
  const File& file = found->second;
  response.status = 200;
  response.set_header("Content-Type", file.type);
  response.set_header("Cross-Origin-Opener-Policy", "same-origin");
  response.set_header("Cross-Origin-Embedder-Policy", "require-corp");
  response.set_header("Cache-Control", "no-cache");
  // Set on the plain answer too, so a cache keeps the two forms apart and does not give gzip bytes
  // to a client that cannot read them.
  response.set_header("Vary", "Accept-Encoding");
  if (file.gzip && AcceptsGzip(acceptEncoding)) {
    response.set_header("Content-Encoding", "gzip");
    reply.shared = file.gzip;
  } else {
    reply.shared = file.plain;
  }
}

}  // namespace Corvel::Server
