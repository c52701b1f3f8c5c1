#pragma once
// The device's web browser. Every URL the app asks to open is recorded (the automation "browser"
// operation lists them); in Launch mode, used by the window, an https URL is also handed to the
// opener program (the setting "browser_opener", default "xdg-open"), started with posix_spawn and
// the URL as its only argument: never through a shell. A URL that is not https, or that holds
// control characters or spaces, is refused in either mode, so headless runs answer as the window
// would. Log lines show a URL without its query (see SafeUrl).
//
// Frame thread only. Openers that have exited are reaped on the next Open or ReapOpeners; the
// app calls ReapOpeners once a frame so none is left a zombie.
#include <chrono>
#include <string>
#include <vector>

namespace Platform {

class Browser {
 public:
  enum class Mode { Record, Launch };  // Record: headless and automation; Launch: the window

  static void SetMode(Mode mode);
  static Mode CurrentMode();
  // Records the URL (always); in Launch mode also starts the opener for https URLs (a URL that
  // is not https is refused and logged, without its query). Returns false when refused or the
  // opener could not be started.
  static bool Open(const std::string& url);
  static std::vector<std::string> OpenedUrls();  // every URL passed to Open, in order
  static void ResetForTests();

  // Collects openers that have exited, without waiting.
  static void ReapOpeners();
  // Waits until every opener started so far has exited, at most `bound` of real time. Returns
  // whether they all did (tests: the opener has written what it was given).
  static bool WaitForOpeners(std::chrono::milliseconds bound);
};

}  // namespace Platform
