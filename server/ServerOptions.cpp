/*
 * Turns the command line into a ServerOptions, starting from the defaults in the struct and
 * overwriting them flag by flag. Parse stops at the first problem and returns nullopt with a
 * message in error. When a flag is repeated, the last value wins. Paths and addresses are stored
 * without being opened or resolved, so a wrong one shows up only when it is used.
 */
#include "server/ServerOptions.h"

#include <fmt/format.h>

#include <charconv>

namespace Corvel::Server {

namespace {

// Accepts a number only when it fills the whole text: "80a" stops at the "a", and "", "+80" and "
// 80" do not parse at all. A number too large for int is reported through ec. out is written on
// success only, so a refused value leaves the earlier one in place.
bool ParseInt(const std::string& text, int low, int high, int& out) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return false;
  }
  out = value;
  return true;
}

bool IsValidScheme(const std::string& scheme) {
  if (scheme.empty() || !((scheme[0] >= 'a' && scheme[0] <= 'z'))) return false;
  for (char c : scheme) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// Written by hand, apart from the branches in Parse, so a new flag has to be added in both places.
// Parse also puts this text into several of its error messages.
const char* ServerOptions::Usage() {
  return "usage: corvel-server --data DIR [--database FILE|postgresql://...] "
         "[--public-host HOST:PORT] [--bind 127.0.0.1] [--port 8443] "
         "[--deep-link-scheme corvel] [--app-version 1.0.0] [--cards N] [--font FILE] "
         "[--free-draws-per-day 50] [--network-threads 2] [--connections-per-address 256] "
         "[--store-public-key FILE] [--web-app DIR] [--dev-google-sign-in] "
         "[--allow-shared-data-dir] [--upstream-listen 127.0.0.1:PORT] "
         "[--allow-upstream-network]";
}

// CORVEL_SOURCE_DIR is fixed when the program is built, so this path points into the source tree
// of the build, wherever the server runs.
std::filesystem::path ServerOptions::DefaultStorePublicKey() {
  return std::filesystem::path(CORVEL_SOURCE_DIR) / "config/sandbox-store-public-key.pem";
}

std::optional<ServerOptions> ServerOptions::Parse(const std::vector<std::string>& args,
                                                  std::string& error) {
  ServerOptions options;
  // Starts at 0, so args must not include the program's name.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Help ends the parse as an error does: nullopt, with the usage text in error.
    if (flag == "--help" || flag == "-h") {
      error = Usage();
      return std::nullopt;
    }
    // The three switches without a value must be handled before the next argument is taken as one;
    // below that point they would swallow the flag after them.
    if (flag == "--dev-google-sign-in") {
      options.devGoogleSignIn = true;
      continue;
    }
    if (flag == "--allow-upstream-network") {
      options.upstreamAnyAddress = true;
      continue;
    }
    if (flag == "--allow-shared-data-dir") {
      options.allowSharedDataDir = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = fmt::format("{} needs a value; {}", flag, Usage());
      return std::nullopt;
    }
    // Moves i on to the value, so the loop's own step lands on the next flag. The value is taken
    // as it stands, even when it begins with a dash.
    const std::string& value = args[++i];
    if (flag == "--data") {
      options.dataDir = value;
    } else if (flag == "--database") {
      options.database = value;
    } else if (flag == "--public-host") {
      if (value.empty() || value.find_first_of("/ ") != std::string::npos) {
        error = fmt::format("--public-host must be host:port, not \"{}\"", value);
        return std::nullopt;
      }
      options.publicHost = value;
    } else if (flag == "--upstream-listen") {
      // host:port, or [v6]:port
      auto colon = value.rfind(':');
      // Splitting at the last colon keeps an IPv6 address whole: "[::1]:8080" gives "[::1]" and
      // 8080, and the brackets are then removed to leave "::1". Without a colon the host is empty,
      // which is refused before the port is looked at.
      std::string host = colon == std::string::npos ? "" : value.substr(0, colon);
      if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
      if (host.empty() || !ParseInt(value.substr(colon + 1), 0, 65535, options.upstreamPort)) {
        error = fmt::format("--upstream-listen must be address:port (127.0.0.1:8080), not \"{}\"",
                            value);
        return std::nullopt;
      }
      options.upstreamBind = host;
    } else if (flag == "--bind") {
      options.bind = value;
    } else if (flag == "--port") {
      if (!ParseInt(value, 0, 65535, options.port)) {
        error = fmt::format("--port must be a number from 0 to 65535, not \"{}\"", value);
        return std::nullopt;
      }
    } else if (flag == "--deep-link-scheme") {
      if (!IsValidScheme(value)) {
        error = fmt::format(
            "--deep-link-scheme must be a URL scheme (a lowercase letter, then letters, digits, "
            "+ - .), not \"{}\"",
            value);
        return std::nullopt;
      }
      options.deepLinkScheme = value;
    } else if (flag == "--app-version") {
      options.appVersion = value;
    } else if (flag == "--cards") {
      if (!ParseInt(value, 4, 9999, options.cards)) {
        error = fmt::format("--cards must be a number from 4 to 9999, not \"{}\"", value);
        return std::nullopt;
      }
    } else if (flag == "--free-draws-per-day") {
      if (!ParseInt(value, 0, 1000000, options.freeDrawsPerDay)) {
        error = fmt::format("--free-draws-per-day must be a number from 0 to 1000000, not \"{}\"",
                            value);
        return std::nullopt;
      }
    } else if (flag == "--network-threads") {
      if (!ParseInt(value, 1, 64, options.limits.networkThreads)) {
        error = fmt::format("--network-threads must be a number from 1 to 64, not \"{}\"", value);
        return std::nullopt;
      }
    } else if (flag == "--connections-per-address") {
      // ParseInt fills an int while the limit is a size_t, so the number goes through a local. The
      // lower bound of 1 keeps the cast from meeting a negative value.
      int perAddress = 0;
      if (!ParseInt(value, 1, 1000000, perAddress)) {
        error = fmt::format(
            "--connections-per-address must be a number from 1 to 1000000, not \"{}\"", value);
        return std::nullopt;
      }
      options.limits.maxConnectionsPerAddress = static_cast<std::size_t>(perAddress);
    } else if (flag == "--font") {
      options.fontPath = value;
    } else if (flag == "--store-public-key") {
      options.storePublicKey = value;
    } else if (flag == "--web-app") {
      options.webAppDir = value;
    } else {
      // Reached only when an argument follows the unknown flag; as the last argument it is
      // reported as needing a value instead.
      error = fmt::format("unknown flag {}; {}", flag, Usage());
      return std::nullopt;
    }
  }
  // Tested after the loop, so --data may stand anywhere on the line. An empty value counts as
  // missing.
  if (options.dataDir.empty()) {
    error = fmt::format("--data DIR is required; {}", Usage());
    return std::nullopt;
  }
  return options;
}

}  // namespace Corvel::Server
