#pragma once
// The automation driver: one JSON command per line in, one JSON answer per line out, in order
// (see docs/automation.md). It steps the engine's frames itself, so a test controls time exactly,
// and times each of them for "stats". Objects are named by path, ref or label (ObjectLocator).
// The browser and deep-link operations go to Platform::Browser and Platform::DeepLinkReceiver.
// Operations of later subsystems (store, screenshot) are registered by them with AddOperation;
// until then they answer {"ok":false,"error":"not available"}.
// Nothing but answers is written to the output stream.
//
// A command that needs frames (step, until, tap, press, drag) is a small state machine that
// advances after each frame, so the same operations serve two loops: Handle runs the frames
// itself, back to back (stdin, the native driver); a loop that owns its frames (the browser's
// requestAnimationFrame) starts a command with Begin and runs each of its frames through Frame,
// which hands back the answer once the command has had its frames.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/FrameTimer.h"
#include "platform/automation/ObjectLocator.h"
#include "platform/core/Engine.h"

namespace Platform {

class Driver {
 public:
  using Operation = std::function<nlohmann::json(const nlohmann::json& command)>;
  // Adds fields of an object to the answers of "get" and "tree" (widgets add text, fill...).
  using Inspector = std::function<void(GameObject* object, nlohmann::json& out)>;

  explicit Driver(Engine& engine);
  ~Driver();

  void AddOperation(const std::string& op, Operation fn);
  void AddInspector(Inspector fn);

  // Answers one command line, running the frames it needs. Sets Quit() for the "quit" operation.
  std::string Handle(const std::string& line);
  // Starts a command: its answer, or nothing while it waits for frames (Waiting()).
  // Only one command runs at a time: Begin while another waits answers an error.
  std::optional<std::string> Begin(const std::string& line);
  // Runs one engine frame, timed for "stats"; when a command waits, advances it and returns its
  // answer once it is done.
  std::optional<std::string> Frame();
  bool Waiting() const { return static_cast<bool>(pending_); }
  // Reads commands until end of input or "quit"; returns the process exit code.
  int Run(std::istream& in, std::ostream& out);
  bool QuitRequested() const { return quit_; }

  nlohmann::json Describe(GameObject* object, bool deep);

 private:
  // After each frame: the answer of the waiting command once it is done.
  using Continuation = std::function<std::optional<nlohmann::json>()>;

  nlohmann::json Dispatch(const nlohmann::json& cmd);
  // One engine frame, timed for "stats". Every frame the driver runs goes through here.
  void RunFrame();
  // Makes the running command wait for frames; the answer returned now is ignored.
  nlohmann::json Wait(Continuation next);
  // The answer after `frames` more frames: {"ok":true,"frame":N}.
  nlohmann::json AfterFrames(int frames);
  nlohmann::json Until(const nlohmann::json& cmd);
  nlohmann::json Tap(const nlohmann::json& cmd);
  nlohmann::json Press(const nlohmann::json& cmd);
  // A press at (x, y), moves to (to_x, to_y) over `frames` frames, and the release there.
  nlohmann::json Drag(const nlohmann::json& cmd);
  nlohmann::json Type(const nlohmann::json& cmd);
  nlohmann::json App(const nlohmann::json& cmd);
  nlohmann::json ClockOp(const nlohmann::json& cmd);

  Engine& engine_;
  ObjectLocator locator_;
  FrameTimer timer_;
  std::map<std::string, Operation> ops_;
  std::vector<Inspector> inspectors_;
  std::vector<std::string> logLines_;
  std::uint64_t logListener_ = 0;
  Continuation pending_;
  bool quit_ = false;
};

}  // namespace Platform
