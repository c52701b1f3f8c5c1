// The device's browser, when the app is itself a page: Launch opens an https URL in a new
// window (window.open with "noopener" left off, so the page opened can post its result back).
// Record mode and the refusal rules are those of the native Browser.
#include <emscripten/emscripten.h>

#include <mutex>

#include "platform/core/Log.h"
#include "platform/os/Browser.h"
#include "platform/os/SafeUrl.h"

namespace Platform {

namespace {

struct BrowserState {
  Browser::Mode mode = Browser::Mode::Record;
  std::vector<std::string> opened;
};

BrowserState& State() {
  static BrowserState state;
  return state;
}

bool Acceptable(const std::string& url) {
  if (url.rfind("https://", 0) != 0) return false;
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

void Browser::SetMode(Mode mode) { State().mode = mode; }
Browser::Mode Browser::CurrentMode() { return State().mode; }

bool Browser::Open(const std::string& url) {
  State().opened.push_back(url);
  if (!Acceptable(url)) {
    Log::Warning("browser: refused to open " + SafeUrl::ForLog(url) +
                 " (only https URLs without spaces or control characters are opened)");
    return false;
  }
  if (State().mode != Mode::Launch) return true;
  const int opened = EM_ASM_INT({ return window.open(UTF8ToString($0), "_blank") ? 1 : 0; },
                                url.c_str());
  if (!opened) {
    Log::Warning("browser: the page's pop-up blocker refused " + SafeUrl::ForLog(url) +
                 "; allow pop-ups for this site");
  }
  return opened != 0;
}

std::vector<std::string> Browser::OpenedUrls() { return State().opened; }
void Browser::ResetForTests() { State() = BrowserState{}; }
void Browser::ReapOpeners() {}
bool Browser::WaitForOpeners(std::chrono::milliseconds) { return true; }

}  // namespace Platform
