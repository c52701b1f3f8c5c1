/*
 * Turns the argument list into a CommandLine and then into platform settings. Parse only records
 * switches, flag values, the link and the first error; nothing is resolved there. ApplySettings
 * then picks one value for each row of a shared option table and stores it. LinkError reads the
 * scheme back from the settings, so it gives a meaningful answer only after ApplySettings.
 */
#include "client/frame/CommandLine.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/Settings.h"
#include "platform/os/DeepLinkReceiver.h"
#include "platform/os/SafeUrl.h"

namespace Corvel::Application {
namespace {

struct Option {
  const char* flag;
  const char* env;
  const char* setting;
};

// Parse, ApplySettings and Usage all loop over this table, so a new row is accepted, resolved and
// listed without further code. Its default belongs in DefaultFor, under the same setting name.
constexpr Option kOptions[] = {
    {"--api-base", "CORVEL_API_BASE", "api_base"},
    {"--web-host", "CORVEL_WEB_HOST", "web_host"},
    {"--image-host", "CORVEL_IMAGE_HOST", "image_host"},
    {"--ca-file", "CORVEL_CA_FILE", "ca_file"},
    {"--cache-dir", "CORVEL_CACHE_DIR", "cache_dir"},
    {"--screens", "CORVEL_SCREENS", "screens"},
    {"--font", "CORVEL_FONT", "font"},
    {"--deep-link-scheme", "CORVEL_DEEP_LINK_SCHEME", "deep_link_scheme"},
    {"--browser-opener", "CORVEL_BROWSER_OPENER", "browser_opener"},
    {"--store", "CORVEL_STORE", "store"},
    {"--store-products", "CORVEL_STORE_PRODUCTS", "store_products"},
    {"--store-key", "CORVEL_STORE_KEY", "store_key"},
};

// An empty variable counts as unset: with XDG_CACHE_HOME empty and HOME=/home/u the result is
// /home/u/.cache/corvel.
std::string DefaultCacheDir() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    return std::string(xdg) + "/corvel";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.cache/corvel";
  return "/tmp/corvel-cache";
}

// What is installed beside the binary (<prefix>/share/corvel/<name>), else the source tree's
// `source` (relative to the source directory).
std::string DefaultData(const char* name, const char* source) {
  std::error_code error;
  // The error_code overloads report failure without throwing, so an unreadable link falls through
  // to the source tree.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    // The two parent steps drop the file name and its directory: /opt/x/bin/corvel gives /opt/x,
    // then /opt/x/share/corvel/screens.
    std::filesystem::path installed = exe.parent_path().parent_path() / "share/corvel" / name;
    if (std::filesystem::exists(installed, error)) return installed.string();
  }
  return std::string(CORVEL_SOURCE_DIR "/") + source;
}

std::string DefaultFor(const std::string& setting) {
  if (setting == "api_base") return "https://127.0.0.1:8443/api/";
  if (setting == "web_host") return "https://127.0.0.1:8443/";
  if (setting == "image_host") return "127.0.0.1:8443";
  if (setting == "cache_dir") return DefaultCacheDir();
  if (setting == "screens") return DefaultData("screens", "screens");
  if (setting == "font") return "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  if (setting == "deep_link_scheme") return "corvel";
  if (setting == "browser_opener") return "xdg-open";
  if (setting == "store") return "GooglePlay";
  if (setting == "store_products") {
    return DefaultData("sandbox-store-products.json", "config/sandbox-store-products.json");
  }
  if (setting == "store_key") {
    return DefaultData("sandbox-store-key.pem", "config/sandbox-store-key.pem");
  }
  // Reached by ca_file, which has no default and so ends up as an empty setting.
  return "";
}

}  // namespace

// Stops at the first error and returns what was read so far, so callers must check error before
// using the rest. --help does not end the loop: a bad argument after it still sets error.
CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") {
      cl.headless = true;
      continue;
    }
    if (a == "--automation") {
      cl.automation = true;
      continue;
    }
    if (a == "--window") {
      cl.window = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      cl.help = true;
      continue;
    }
    // The first argument that is not a flag is a deep link (the desktop passes it as %u).
    if (a.empty() || a[0] != '-') {
      // Only a non-empty link counts as given, so an empty argument before the link is harmless,
      // while one after it is reported as a second link.
      if (!cl.link.empty()) {
        cl.error = "more than one link given ('" + Platform::SafeUrl::ForLog(cl.link) + "' and '" +
                   Platform::SafeUrl::ForLog(a) + "'); pass at most one";
        return cl;
      }
      cl.link = a;
      continue;
    }
    bool known = false;
    for (const Option& o : kOptions) {
      std::string flag = o.flag;
      // The "=" in the prefix test keeps flags with a common start apart: --store-key=k does not
      // match --store.
      if (a == flag || a.rfind(flag + "=", 0) == 0) {
        known = true;
        std::string value;
        if (a == flag) {
          if (i + 1 >= args.size()) {
            cl.error = flag + " needs a value";
            return cl;
          }
          // Advancing i consumes the value, so the outer loop does not read it as a link or flag.
          // The value is taken whatever it looks like: --font --headless sets font to
          // "--headless".
          value = args[++i];
        } else {
          // "--font=" yields an empty value that is still recorded, and so overrides the
          // environment and the default.
          value = a.substr(flag.size() + 1);
        }
        cl.flagValues.emplace_back(o.setting, value);
      }
    }
    if (!known) {
      cl.error = "unknown argument '" + a + "' (see --help)";
      return cl;
    }
  }
  return cl;
}

void CommandLine::ApplySettings() const {
  for (const Option& o : kOptions) {
    std::string value;
    bool set = false;
    // No early exit: when a flag is repeated, the last value wins.
    for (auto& [name, v] : flagValues) {
      if (name == o.setting) {
        value = v;
        set = true;
      }
    }
    if (!set) {
      // An empty environment variable counts as unset, unlike an empty flag value.
      if (const char* env = std::getenv(o.env); env && *env) {
        value = env;
        set = true;
      }
    }
    if (!set) value = DefaultFor(o.setting);
    Platform::Settings::Set(o.setting, value);
  }
}

std::string CommandLine::LinkError() const {
  std::string scheme = Platform::Settings::Get("deep_link_scheme");
  std::string lowered = scheme;
  // The cast matters because tolower is undefined for negative char values other than EOF.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The scheme passes only if Scheme, given it with a colon added, returns the whole of it in
  // lower case.
  if (scheme.empty() || Platform::SafeUrl::Scheme(scheme + ":") != lowered) {
    return "the deep-link scheme '" + scheme +
           "' is not a URL scheme (a letter, then letters, digits, '+', '-' or '.'); fix "
           "--deep-link-scheme or CORVEL_DEEP_LINK_SCHEME";
  }
  if (link.empty() || Platform::DeepLinkReceiver::IsLinkOf(link, scheme)) return {};
  return "'" + Platform::SafeUrl::ForLog(link) + "' is not a " + scheme +
         ": link; the only argument that is not a flag is a link such as " + scheme +
         "://... (the scheme is set with --deep-link-scheme)";
}

std::string CommandLine::Usage() {
  std::string u =
      "usage: corvel [--headless] [--automation] [--window] [settings] [LINK]\n"
      "LINK: a deep link (scheme from --deep-link-scheme, default corvel://...): handed to the\n"
      "running instance, else delivered once this one has started\n"
      "settings (flag, else environment variable, else default):\n";
  // The rows come from the table, while the switches without a value are written by hand in the
  // text above.
  for (const Option& o : kOptions) {
    u += std::string("  ") + o.flag + " VALUE   (" + o.env + ")\n";
  }
  return u;
}

}  // namespace Corvel::Application
