/*
 * Turns one line of JSON into one line of answer by parsing it, dispatching on "op" and, where the
 * operation needs frames, parking a continuation in pending_ that is called after each engine
 * frame until it yields an answer. Begin, Frame and Wait share pending_: while it is set, Begin
 * refuses further commands, and Frame clears it once the answer is there. Handlers report a
 * refusal by returning Fail or by throwing, and both end up as an "ok": false answer. Log lines
 * and frame times gather between commands until "log" and "stats" take them.
 */
#include "platform/automation/Driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <istream>
#include <memory>
#include <ostream>

#include "platform/automation/WidgetInspector.h"
#include "platform/core/Log.h"
#include "platform/core/PointerEvents.h"
#include "platform/net/Reachability.h"
#include "platform/os/Browser.h"
#include "platform/os/DeepLinkReceiver.h"
#include "platform/os/LocalClock.h"

namespace Platform {

using nlohmann::json;

namespace {
json Fail(const std::string& error) {
  return json{{"ok", false}, {"error", error}};
}
json Ok() {
  return json{{"ok", true}};
}

// Throws instead of returning an error, so handlers can use the result directly; the catch in
// Begin turns the exception into the answer. An empty string counts as present.
std::string Need(const json& cmd, const char* key) {
  auto it = cmd.find(key);
  if (it == cmd.end() || !it->is_string()) {
    throw std::invalid_argument(std::string("missing string argument \"") + key + "\"");
  }
  return it->get<std::string>();
}
}  // namespace

Driver::Driver(Engine& engine) : engine_(engine), locator_(engine) {
  // The listener captures this, so the destructor has to remove it before the driver's members go
  // away.
  logListener_ = Log::AddListener([this](const LogEntry& e) {
    logLines_.push_back(std::string(LogKindName(e.kind)) + ": " + e.message);
  });
  for (const char* later : {"store", "screenshot"}) {
    ops_[later] = [](const json&) { return Fail("not available"); };
  }
  ops_["network"] = [](const json& cmd) {
    auto it = cmd.find("reachable");
    if (it == cmd.end() || !it->is_boolean()) {
      return Fail("missing boolean argument \"reachable\"");
    }
    Reachability::SetOverride(it->get<bool>());
    // Reads the state back after the override instead of echoing the argument, so the answer shows
    // what the app will see.
    return json{{"ok", true}, {"reachable", Reachability::IsReachable()}};
  };
  ops_["browser"] = [](const json&) { return json{{"ok", true}, {"urls", Browser::OpenedUrls()}}; };
  ops_["deeplink"] = [](const json& cmd) {
    std::string url = Need(cmd, "url");
    std::string scheme = DeepLinkReceiver::Scheme();
    if (!DeepLinkReceiver::IsLinkOf(url, scheme)) {
      return Fail("\"url\" is not a " + scheme + ": link (the app's deep-link scheme is \"" +
                  scheme + "\")");
    }
    DeepLinkReceiver::Instance().Deliver(url);
    return Ok();
  };
  // Registered first, so an inspector added later sees the widget fields already filled in and can
  // overwrite them.
  inspectors_.push_back(InspectWidgets);
}

Driver::~Driver() {
  Log::RemoveListener(logListener_);
}

void Driver::AddOperation(const std::string& op, Operation fn) {
  // Replaces an earlier entry of the same name, including those set in the constructor. Dispatch
  // compares its built-in names before it looks here, so an entry called "step", for example, is
  // never reached.
  ops_[op] = std::move(fn);
}
void Driver::AddInspector(Inspector fn) {
  inspectors_.push_back(std::move(fn));
}

namespace {
std::string Dump(const json& answer) {
  // Indent -1 keeps the answer on a single line, which the line protocol depends on. The replace
  // handler substitutes invalid UTF-8, for instance from a log message, where the default handler
  // would throw.
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}
}  // namespace

std::string Driver::Handle(const std::string& line) {
  // If a command begun elsewhere is still waiting, Begin answers with an error at once, so this
  // loop only ever runs frames for its own command.
  std::optional<std::string> answer = Begin(line);
  while (!answer) answer = Frame();
  return *answer;
}

std::optional<std::string> Driver::Begin(const std::string& line) {
  // Returns before anything is changed, so the waiting command carries on undisturbed.
  if (pending_) return Dump(Fail("a command is still running; send the next after its answer"));
  json answer;
  try {
    json cmd = json::parse(line);
    if (!cmd.is_object() || !cmd.contains("op") || !cmd["op"].is_string()) {
      answer = Fail("a command is a JSON object with an \"op\" string");
    } else {
      answer = Dispatch(cmd);
    }
  } catch (const json::parse_error& e) {
    pending_ = nullptr;
    answer = Fail(std::string("not JSON: ") + e.what());
  } catch (const std::exception& e) {
    // Also covers wrongly typed arguments, since cmd.value throws on a type mismatch. Clearing
    // pending_ keeps a command that has already been answered with an error from advancing on
    // later frames.
    pending_ = nullptr;
    answer = Fail(e.what());
  }
  if (pending_) return std::nullopt;
  return Dump(answer);
}

std::optional<std::string> Driver::Frame() {
  RunFrame();
  if (!pending_) return std::nullopt;
  std::optional<json> answer;
  try {
    answer = pending_();
  } catch (const std::exception& e) {
    // A continuation that throws is finished: the error becomes its answer and pending_ is cleared
    // below, so the next command can start.
    answer = Fail(e.what());
  }
  if (!answer) return std::nullopt;
  pending_ = nullptr;
  return Dump(*answer);
}

json Driver::Wait(Continuation next) {
  pending_ = std::move(next);
  return Ok();
}

json Driver::AfterFrames(int frames) {
  if (frames == 0) return json{{"ok", true}, {"frame", engine_.FrameCount()}};
  // The counter lives inside the stored lambda and drops once per frame. With frames = 3 it goes
  // 2, 1, 0, and the answer comes after the third frame.
  return Wait([this, left = frames]() mutable -> std::optional<json> {
    if (--left > 0) return std::nullopt;
    return json{{"ok", true}, {"frame", engine_.FrameCount()}};
  });
}

int Driver::Run(std::istream& in, std::ostream& out) {
  std::string line;
  while (!quit_ && std::getline(in, line)) {
    // Blank lines get no answer, so a sender that counts answers must not count them.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Flushed per answer, because a client that waits for the answer before sending its next
    // command would otherwise stall on buffered output.
    out << Handle(line) << '\n' << std::flush;
  }
  return 0;
}

json Driver::Dispatch(const json& cmd) {
  const std::string op = cmd["op"].get<std::string>();
  if (op == "step") {
    int frames = cmd.value("frames", 1);
    if (frames < 0) return Fail("\"frames\" must be 0 or more");
    return AfterFrames(frames);
  }
  if (op == "until") return Until(cmd);
  if (op == "scenes") return json{{"ok", true}, {"scenes", engine_.LoadedSceneNames()}};
  if (op == "get") {
    ObjectLocator::Result found = locator_.Find(cmd, ObjectLocator::Use::Inspect);
    GameObject* o = found.object;
    // Absence is a valid result for a path, so a test can assert that an object is gone; a ref or
    // label that finds nothing is an error.
    if (!o && found.byPath) return json{{"ok", true}, {"exists", false}};
    if (!o) return Fail(found.error);
    json d = Describe(o, false);
    d["ok"] = true;
    return d;
  }
  if (op == "tree") {
    json scenes = json::array();
    std::string only = cmd.value("scene", std::string());
    for (Scene* s : engine_.Scenes()) {
      // A "scene" filter that matches no loaded scene gives an empty list, not an error.
      if (!s->IsLoaded() || (!only.empty() && s->Name() != only)) continue;
      json objs = json::array();
      for (std::size_t i = 0; i < s->RootCount(); ++i) objs.push_back(Describe(s->Root(i), true));
      scenes.push_back(json{{"scene", s->Name()}, {"objects", objs}});
    }
    return json{{"ok", true}, {"scenes", scenes}};
  }
  if (op == "tap") return Tap(cmd);
  if (op == "press") return Press(cmd);
  if (op == "drag") return Drag(cmd);
  if (op == "type") return Type(cmd);
  if (op == "app") return App(cmd);
  if (op == "clock") return ClockOp(cmd);
  if (op == "log") {
    json lines = logLines_;
    // Each line is handed out once; the next "log" starts from here.
    logLines_.clear();
    return json{{"ok", true}, {"lines", lines}};
  }
  if (op == "stats") {
    FrameTimer::Summary t = timer_.Take();
    return json{{"ok", true}, {"frames", t.frames}, {"max_ms", t.maxMs}, {"p99_ms", t.p99Ms}};
  }
  if (op == "quit") {
    quit_ = true;
    return Ok();
  }
  auto it = ops_.find(op);
  if (it != ops_.end()) return it->second(cmd);
  return Fail("unknown op \"" + op + "\"");
}

json Driver::Describe(GameObject* o, bool deep) {
  json d;
  d["exists"] = true;
  d["name"] = o->Name();
  d["active"] = o->ActiveInHierarchy();
  // Preset to null so that the keys are present even when no inspector fills them in.
  d["text"] = nullptr;
  d["interactable"] = nullptr;
  d["fill"] = nullptr;
  d["alpha"] = nullptr;
  d["scale"] = {o->Rect().localScale.x, o->Rect().localScale.y};
  const Rect r = o->WorldRect();
  d["rect"] = {r.x, r.y, r.w, r.h};
  d["texture"] = nullptr;
  for (auto& inspect : inspectors_) inspect(o, d);
  json children = json::array();
  for (std::size_t i = 0; i < o->ChildCount(); ++i) {
    GameObject* c = o->Child(i);
    if (c->IsDestroying()) continue;
    // A deep description nests whole children, while a shallow one lists their names only, which
    // keeps "get" small.
    children.push_back(deep ? Describe(c, true) : json(c->Name()));
  }
  d["children"] = children;
  return d;
}

void Driver::RunFrame() {
  // A steady clock, so that changes to the system time cannot distort a sample. Only the engine's
  // frame is measured, not the continuation that runs after it.
  const auto start = std::chrono::steady_clock::now();
  engine_.Frame();
  timer_.Add(std::chrono::duration_cast<std::chrono::microseconds>(
                 std::chrono::steady_clock::now() - start)
                 .count());
}

json Driver::Until(const json& cmd) {
  // The result is dropped; the call is made for its exception when the command has no "path",
  // "ref" or "label".
  locator_.Find(cmd, ObjectLocator::Use::Inspect);  // names an object at all
  struct State {
    json cmd;
    std::string address;
    std::string missing;
    bool active = true;
    bool wantText = false;
    std::string text;
    std::uint64_t maxFrames = 0;
    double timeout = 0;
    std::chrono::steady_clock::time_point deadline;
    std::uint64_t framesRun = 0;
  };
  // Shared because check is copied into the waiting lambda: the frame count raised there must be
  // the one check reads.
  auto state = std::make_shared<State>();
  state->cmd = cmd;
  state->active = cmd.value("active", true);
  state->wantText = cmd.contains("text");
  state->text = state->wantText ? cmd["text"].get<std::string>() : std::string();
  state->maxFrames = cmd.value("max_frames", std::uint64_t(100000));
  state->timeout = cmd.value("timeout_s", 10.0);
  state->deadline = std::chrono::steady_clock::now() +
                    std::chrono::microseconds(std::int64_t(state->timeout * 1e6));
  // Checked now and after every frame: the answer, or nothing to go on for another frame.
  auto check = [this, state]() -> std::optional<json> {
    State& s = *state;
    ObjectLocator::Result found = locator_.Find(s.cmd, ObjectLocator::Use::Inspect);
    s.address = found.address;
    s.missing = found.error;
    GameObject* o = found.object;
    bool isActive = o && !o->IsDestroying() && o->ActiveInHierarchy();
    // With "active": false, an object that does not exist matches too, unless "text" is given,
    // which needs an object to read from.
    bool matched = isActive == s.active;
    if (matched && s.wantText) {
      json d = o ? Describe(o, false) : json();
      matched = o && d["text"].is_string() && d["text"].get<std::string>() == s.text;
    }
    if (matched) return json{{"ok", true}, {"frame", engine_.FrameCount()}};
    // The locator's reason is added only when an active object was awaited; when waiting for one
    // to vanish, its absence explains nothing.
    const std::string why = s.missing.empty() || !s.active ? std::string() : " (" + s.missing + ")";
    // Tested after the match, so a match on the last permitted frame still succeeds. With
    // max_frames 0 the condition is checked once and no frame runs.
    if (s.framesRun >= s.maxFrames) {
      return Fail("until " + s.address + ": not matched within " + std::to_string(s.maxFrames) +
                  " frames" + why);
    }
    if (std::chrono::steady_clock::now() > s.deadline) {
      return Fail("until " + s.address + ": not matched within " + std::to_string(s.timeout) +
                  " seconds" + why);
    }
    return std::nullopt;
  };
  if (std::optional<json> now = check()) return *now;
  return Wait([state, check]() {
    ++state->framesRun;
    return check();
  });
}

json Driver::Tap(const json& cmd) {
  ObjectLocator::Result found = locator_.Find(cmd, ObjectLocator::Use::Act);
  GameObject* o = found.object;
  if (!o) return Fail(found.error);
  if (!o->ActiveInHierarchy()) return Fail(found.address + " is not active");
  // The tap is sent as a position, the centre of the object's rectangle, with press and release
  // both issued before the single frame that follows.
  Vec2 c = o->WorldRect().Center();
  engine_.Input().PointerDown(c);
  engine_.Input().PointerUp(c);
  return AfterFrames(1);
}

json Driver::Press(const json& cmd) {
  Vec2 p{cmd.value("x", 375.0f), cmd.value("y", 667.0f)};
  engine_.Input().PointerDown(p);
  engine_.Input().PointerUp(p);
  return AfterFrames(1);
}

json Driver::Drag(const json& cmd) {
  Vec2 from{cmd.value("x", 375.0f), cmd.value("y", 667.0f)};
  Vec2 to{cmd.value("to_x", from.x), cmd.value("to_y", from.y)};
  // At least one step, because a negative count would skip both branches below and answer without
  // releasing the pointer.
  int frames = std::max(1, cmd.value("frames", 10));
  engine_.Input().PointerDown(from);
  // After the press's frame: one move a frame, then the release, then its frame.
  return Wait([this, from, to, frames, moved = 0]() mutable -> std::optional<json> {
    // With 10 frames from x 0 to x 100, the moves go to 10, 20 and so on up to 100 after frames 1
    // to 10, the release follows frame 11 and the answer frame 12.
    if (moved < frames) {
      ++moved;
      float t = float(moved) / float(frames);
      engine_.Input().PointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
      return std::nullopt;
    }
    if (moved == frames) {
      ++moved;
      engine_.Input().PointerUp(to);
      return std::nullopt;
    }
    return json{{"ok", true}, {"frame", engine_.FrameCount()}};
  });
}

json Driver::Type(const json& cmd) {
  std::string text = Need(cmd, "text");
  ObjectLocator::Result found = locator_.Find(cmd, ObjectLocator::Use::Act);
  GameObject* o = found.object;
  if (!o) return Fail(found.error);
  const std::string& path = found.address;
  TextInputHandler* field = nullptr;
  for (std::size_t i = 0; i < o->ComponentCount() && !field; ++i) {
    field = dynamic_cast<TextInputHandler*>(o->ComponentAt(i));
  }
  if (!field) return Fail(path + " has no input field");
  // Focus comes before the text, as when a user enters the field. No frame runs here, so a test
  // that needs one sends "step" next.
  field->OnFocus();
  field->OnReplaceText(text.c_str());
  return Ok();
}

json Driver::App(const json& cmd) {
  std::string ev = Need(cmd, "event");
  // These events go to the engine without running a frame. "quit" here notifies the app only; the
  // separate "quit" operation is what ends Run.
  if (ev == "pause")
    engine_.SendPause(true);
  else if (ev == "resume")
    engine_.SendPause(false);
  else if (ev == "focus_lost")
    engine_.SendFocus(false);
  else if (ev == "focus_gained")
    engine_.SendFocus(true);
  else if (ev == "quit")
    engine_.SendQuit();
  else
    return Fail("unknown app event \"" + ev + "\" (pause, resume, focus_lost, focus_gained, quit)");
  return Ok();
}

json Driver::ClockOp(const json& cmd) {
  std::string local = Need(cmd, "local");
  auto t = LocalDateTime::ParseIso8601(local);
  // Text that does not parse leaves the clock as it was.
  if (!t) return Fail("\"local\" is not an ISO 8601 local date-time: " + local);
  LocalClock::Set(*t);
  return json{{"ok", true}, {"local", LocalClock::Now().ToIso8601()}};
}

}  // namespace Platform
