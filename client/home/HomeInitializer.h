#pragma once
// The home screen "home", the first main screen after preparation. Before its first frame it
// asks the server whether this visit grants the daily login bonus (a direct GET of
// "<api base>request/login_bonus?access_token=<token>", without the request layer or its
// headers) and, when it does, queues the bonus notice, whose close button loads home afresh (the
// server decides whether that visit grants one again). Only then does it ask for the timeline and
// fill the rows of `tlObjs` (each row's child "Text"): rows beyond the entries are hidden, entries
// beyond the rows are not shown.
//
// The bonus check never holds the screen: frames go on while it is out, and it ends after
// LoginBonusTimeout on the real clock (the HTTP client's own limits are far longer), which counts
// as no bonus. An answer that cannot be read counts as no bonus as well; both are logged. With no
// access token stored nothing is asked (asking would make one up for a signed-out user).
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace Corvel::Application {

class HomeInitializer : public Platform::Component {
 public:
  static constexpr const char* LoginBonusMessage =
      "[ログインボーナス]\n10コルベルコインを手に入れました！";
  static constexpr std::chrono::seconds LoginBonusTimeout{10};
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static void DeclareFields(Platform::FieldList<HomeInitializer>& f) {
    f.Add("tlObjs", &HomeInitializer::tlObjs);
  }

  void Start() override;
  // Requests the timeline and fills the rows when it arrives.
  void SetupTL();

  // Whether the bonus check has ended (answered, failed or timed out).
  bool HasCheckedLoginBonus() const { return loginBonusChecked; }
  // Whether the timeline's answer has been shown in the rows (they stay hidden until then).
  bool HasShownTimeline() const { return timelineShown; }
  // The clock the bonus time-out is measured on; empty for std::chrono::steady_clock.
  static void SetClockForTests(Clock clock);

 private:
  Platform::Routine LoginBonusRoutine();

  std::vector<Platform::Weak<Platform::GameObject>> tlObjs;
  bool loginBonusChecked = false;
  bool timelineShown = false;
};

}  // namespace Corvel::Application
