#pragma once
#include <string>
#include <vector>
namespace Platform {
class Browser {
 public:
  enum class Mode { Record, Launch };
  static void SetMode(Mode) {}
  static bool Open(const std::string& url) {
    urls().push_back(url);
    return true;
  }
  static std::vector<std::string> OpenedUrls() { return urls(); }
  static void ResetForTests() { urls().clear(); }

 private:
  static std::vector<std::string>& urls() {
    static std::vector<std::string> u;
    return u;
  }
};
}  // namespace Platform
