#pragma once
// Everything that configures one server: the command-line flags plus the hooks that tests use to
// drive time, fix the draw randomness and read the log.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/HttpServer.h"

namespace Corvel::Server {

struct ServerOptions {
  std::filesystem::path dataDir;
  // An SQLite file or a postgresql:// URL; empty is corvel.sqlite3 in dataDir.
  std::string database;
  // host:port that clients reach this server by when it runs behind a proxy (addresses printed
  // and put into answers); empty is the address it listens on.
  std::string publicHost;
  std::string bind = "127.0.0.1";
  int port = 8443;  // 0 picks a free port
  // A second listener, plain HTTP, for a proxy in front that terminates TLS (HttpServer::
  // BindPlain); empty address for none. Only on a loopback address unless upstreamAnyAddress:
  // anyone who reaches it is trusted to name the client's address.
  std::string upstreamBind;
  int upstreamPort = 0;  // 0 picks a free port
  bool upstreamAnyAddress = false;
  std::string deepLinkScheme = "corvel";
  std::string appVersion = "1.0.0";
  int cards = 60;  // catalogue size made on the first start only
  std::filesystem::path fontPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  // The development stand-in for Google sign-in (a form that takes any identity). Off by
  // default: it signs anyone in as anyone, so it belongs on a developer's machine only.
  bool devGoogleSignIn = false;
  // Draws a day per account from the "rare" series, paid at the app stores (a second guard
  // beside the receipts).
  int freeDrawsPerDay = 50;
  // The app store's public key (PEM, Ed25519) that checks the receipts of paid draws; by default
  // the sandbox store's, config/sandbox-store-public-key.pem of the source tree.
  std::filesystem::path storePublicKey = DefaultStorePublicKey();
  // Use a data directory that other users may write to (reported, and refused without this).
  bool allowSharedDataDir = false;
  // The browser build of the client to serve under /app/ (scripts/web's build/web/app); empty
  // for none.
  std::filesystem::path webAppDir;
  // Deadlines, caps and thread counts of the HTTPS layer.
  HttpServer::Limits limits;

  // 0 seeds the draws from the system's random source.
  std::uint64_t randomSeed = 0;
  std::function<std::chrono::system_clock::time_point()> now = [] {
    return std::chrono::system_clock::now();
  };
  // Receives every log line (access log and diagnostics); default writes to stderr.
  std::function<void(std::string_view)> log;
  // For tests: see GameStore::Settings::checkpoint.
  std::function<void(std::string_view)> checkpoint;

  // Parses the command line; on a bad flag returns nullopt and fills error with what to fix.
  static std::optional<ServerOptions> Parse(const std::vector<std::string>& args,
                                            std::string& error);
  static const char* Usage();
  static std::filesystem::path DefaultStorePublicKey();
};

}  // namespace Corvel::Server
