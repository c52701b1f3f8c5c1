#pragma once
// The client's command line. Settings come from flags, else environment variables, else
// defaults, and end up in Platform::Settings under the names api_base, web_host, image_host,
// ca_file, cache_dir, screens, font, deep_link_scheme, browser_opener, store (the store the
// sandbox plays: "GooglePlay", the default, or "AppleAppStore"), store_products (the sandbox
// store's product setup, default config/sandbox-store-products.json) and store_key (the private
// key the sandbox store signs receipts with, default config/sandbox-store-key.pem; the reference
// server checks them with config/sandbox-store-public-key.pem). The first argument that is
// not a flag is a deep link.
#include <string>
#include <vector>

namespace Corvel::Application {

struct CommandLine {
  bool headless = false;
  bool automation = false;
  bool window = false;
  bool help = false;
  std::string error;  // non-empty when the arguments could not be read
  std::string link;   // the deep link given, or empty

  static CommandLine Parse(const std::vector<std::string>& args);
  // Writes the resolved settings into Platform::Settings.
  void ApplySettings() const;
  // After ApplySettings: why the link given is not one of the app's links (or the scheme setting
  // is not a scheme), or "" when all is well.
  std::string LinkError() const;
  static std::string Usage();

  std::vector<std::pair<std::string, std::string>> flagValues;  // setting name -> value
};

}  // namespace Corvel::Application
