// The browser build served under /app/ (corvel-server --web-app): the page's files with the
// headers a cross-origin isolated wasm page needs, gzip when the browser accepts it, and nothing
// outside the folder.
#include <zlib.h>

#include <cstdlib>
#include <fstream>

#include "ServerFixture.h"
#include "server/WebApp.h"

namespace Corvel::Server::Testing {
namespace {

// Unpacks one complete gzip body. The test expectations in here are non-fatal, so a damaged body
// still returns whatever was decoded and the caller's comparison fails as well.
std::string Inflate(const std::string& gzip) {
  z_stream stream{};
  // 15 is the largest window and adding 16 makes zlib expect a gzip header and trailer instead of
  // its own format.
  EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
  // The whole output must fit in this 1 MiB buffer, because inflate is called once with Z_FINISH.
  // The 64,008-byte wasm file fits easily; a test file above 1 MiB would miss Z_STREAM_END.
  std::string out(1 << 20, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
  stream.avail_in = static_cast<uInt>(gzip.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

// Builds a small web folder on disk and starts the server on it, so the files must be written
// before server.Start. `wasm_` keeps the exact bytes for comparing with what is served.
class WebAppTest : public ServerFixture {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-webapp-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    app_ = pattern;
    Write("index.html", "<!doctype html><script src=\"corvel.js\"></script>");
    // Compressible, like a real wasm module; and a file gzip cannot shrink.
    wasm_ = std::string("\0asm\x01\0\0\0", 8);
    // Each round adds 16 bytes, so the file is 8 + 4000 * 16 = 64,008 bytes of highly repetitive
    // text.
    for (int i = 0; i < 4000; ++i) wasm_ += " function body " + std::to_string(i % 7);
    Write("corvel.wasm", wasm_);
    Write("tiny.js", "x");
    TestServer::Config config;
    config.webAppDir = app_;
    server.Start({}, config);
  }
  // The folder goes last, after the base tear-down, in the reverse order of SetUp.
  void TearDown() override {
    ServerFixture::TearDown();
    std::filesystem::remove_all(app_);
  }
  // The temporary stream closes at the end of the statement, so the bytes are on disk when Write
  // returns.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(app_ / name, std::ios::binary) << bytes;
  }
  // Turning decompression off keeps the body as it was sent; otherwise the client would unpack it
  // and the tests could not measure or check the gzip bytes.
  httplib::Result Fetch(const std::string& path, bool gzip) {
    auto client = NewClient();
    client->set_decompress(false);
    httplib::Headers headers;
    if (gzip) headers.emplace("Accept-Encoding", "gzip, deflate, br");
    return client->Get(path.c_str(), headers);
  }

  std::filesystem::path app_;
  std::string wasm_;
};

TEST_F(WebAppTest, PageFilesCarryTheirTypeAndTheIsolationHeaders) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/app/", "text/html; charset=utf-8"},
      {"/app/index.html", "text/html; charset=utf-8"},
      {"/app/corvel.wasm", "application/wasm"},
      {"/app/tiny.js", "text/javascript; charset=utf-8"},
  };
  for (const Case& c : cases) {
    auto answer = Fetch(c.path, false);
    ASSERT_TRUE(answer) << c.path;
    EXPECT_EQ(answer->status, 200) << c.path;
    EXPECT_EQ(answer->get_header_value("Content-Type"), c.type) << c.path;
    EXPECT_EQ(answer->get_header_value("Cross-Origin-Opener-Policy"), "same-origin") << c.path;
    EXPECT_EQ(answer->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp") << c.path;
    EXPECT_FALSE(answer->has_header("Content-Encoding")) << c.path << ": not asked for gzip";
  }
  EXPECT_EQ(Fetch("/app/corvel.wasm", false)->body, wasm_);
}

TEST_F(WebAppTest, GzipOnlyWhenAcceptedAndWhenItShrinksTheFile) {
  auto packed = Fetch("/app/corvel.wasm", true);
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
  // With 64,008 bytes the packed body must stay below 16,002.
  EXPECT_LT(packed->body.size(), wasm_.size() / 4);
  EXPECT_EQ(Inflate(packed->body), wasm_);
  // Vary tells caches to keep the gzip and plain answers apart.
  EXPECT_EQ(packed->get_header_value("Vary"), "Accept-Encoding");

  // A gzip header and trailer alone take 18 bytes, so a one-byte file cannot shrink.
  auto tiny = Fetch("/app/tiny.js", true);
  ASSERT_TRUE(tiny);
  EXPECT_FALSE(tiny->has_header("Content-Encoding")) << "gzip would make one byte larger";
  EXPECT_EQ(tiny->body, "x");
}

TEST_F(WebAppTest, TheFolderWithoutItsSlashRedirectsAndNothingOutsideIsServed) {
  auto bare = Fetch("/app", false);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 301);
  EXPECT_EQ(bare->get_header_value("Location"), "/app/");
  // SetUp makes no "sub" folder, and %2e%2e is ".." percent-encoded, which covers a path that
  // climbs out only once it is decoded.
  for (const char* path : {"/app/missing.js", "/app/../server.db", "/app/sub/index.html",
                           "/app/%2e%2e/index.html"}) {
    EXPECT_EQ(Get(path).status, 404) << path;
  }
}

// Constructs WebApp directly, without a server, since the refusal is an exception from its
// constructor.
TEST(WebAppFolder, AFolderWithoutAPageIsRefusedAtStart) {
  std::string pattern = (std::filesystem::temp_directory_path() / "corvel-webapp-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  try {
    WebApp app(pattern);
    ADD_FAILURE() << "a folder without index.html was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("has no index.html; build it with scripts/web"),
              std::string::npos)
        << e.what();
  }
  try {
    WebApp app(pattern + "/missing");
    ADD_FAILURE() << "a missing folder was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot read the web app folder"), std::string::npos)
        << e.what();
  }
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace Corvel::Server::Testing
