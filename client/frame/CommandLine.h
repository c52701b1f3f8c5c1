#pragma once
// The client's command line. Settings come from flags, else environment variables, else
// defaults, and end up in Platform::Settings under the names api_base, web_host, image_host,
// ca_file, cache_dir, screens and font.
#include <string>
#include <vector>

namespace Corvel::Application {

struct CommandLine {
  bool headless = false;
  bool automation = false;
  bool window = false;
  bool help = false;
  std::string error;  // non-empty when the arguments could not be read

  static CommandLine Parse(const std::vector<std::string>& args);
  // Writes the resolved settings into Platform::Settings.
  void ApplySettings() const;
  static std::string Usage();

  std::vector<std::pair<std::string, std::string>> flagValues;  // setting name -> value
};

}  // namespace Corvel::Application
