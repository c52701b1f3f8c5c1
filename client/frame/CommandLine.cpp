#include "client/frame/CommandLine.h"

#include <cstdlib>

#include "platform/core/Settings.h"

namespace Corvel::Application {
namespace {

struct Option {
  const char* flag;
  const char* env;
  const char* setting;
};

constexpr Option kOptions[] = {
    {"--api-base", "CORVEL_API_BASE", "api_base"},
    {"--web-host", "CORVEL_WEB_HOST", "web_host"},
    {"--image-host", "CORVEL_IMAGE_HOST", "image_host"},
    {"--ca-file", "CORVEL_CA_FILE", "ca_file"},
    {"--cache-dir", "CORVEL_CACHE_DIR", "cache_dir"},
    {"--screens", "CORVEL_SCREENS", "screens"},
    {"--font", "CORVEL_FONT", "font"},
};

std::string DefaultCacheDir() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    return std::string(xdg) + "/corvel";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.cache/corvel";
  return "/tmp/corvel-cache";
}

std::string DefaultFor(const std::string& setting) {
  if (setting == "api_base") return "https://127.0.0.1:8443/api/";
  if (setting == "web_host") return "https://127.0.0.1:8443/";
  if (setting == "image_host") return "127.0.0.1:8443";
  if (setting == "cache_dir") return DefaultCacheDir();
  if (setting == "screens") return std::string(CORVEL_SOURCE_DIR) + "/screens";
  if (setting == "font") return "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  return "";
}

}  // namespace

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
    bool known = false;
    for (const Option& o : kOptions) {
      std::string flag = o.flag;
      if (a == flag || a.rfind(flag + "=", 0) == 0) {
        known = true;
        std::string value;
        if (a == flag) {
          if (i + 1 >= args.size()) {
            cl.error = flag + " needs a value";
            return cl;
          }
          value = args[++i];
        } else {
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
    for (auto& [name, v] : flagValues) {
      if (name == o.setting) {
        value = v;
        set = true;
      }
    }
    if (!set) {
      if (const char* env = std::getenv(o.env); env && *env) {
        value = env;
        set = true;
      }
    }
    if (!set) value = DefaultFor(o.setting);
    Platform::Settings::Set(o.setting, value);
  }
}

std::string CommandLine::Usage() {
  std::string u =
      "usage: corvel [--headless] [--automation] [--window] [settings]\n"
      "settings (flag, else environment variable, else default):\n";
  for (const Option& o : kOptions) {
    u += std::string("  ") + o.flag + " VALUE   (" + o.env + ")\n";
  }
  return u;
}

}  // namespace Corvel::Application
