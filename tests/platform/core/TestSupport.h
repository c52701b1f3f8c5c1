/*
 * Journal entries have the form label:hook, so a test can compare the order of callbacks across
 * several recorders. EngineTest empties the journal and builds the engine before each test,
 * gathers log entries through a listener, and hands the journal out through Take.
 */
#pragma once
// Shared fixture of the engine tests: an engine with a test screens directory and a component that
// records its hooks into a shared journal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace CoreTest {

// A static inside an inline function is one object for the whole program, created on first use.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public Platform::Component {
 public:
  std::string label = "r";
  int count = 0;
  Platform::Weak<Platform::GameObject> peer;
  std::function<void(Recorder&)> onUpdate;

  Recorder() = default;
  explicit Recorder(std::string l) : label(std::move(l)) {}

  static void DeclareFields(Platform::FieldList<Recorder>& f) {
    f.Add("label", &Recorder::label).Add("count", &Recorder::count).Add("peer", &Recorder::peer);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    // Calling an empty std::function would throw, so an unset hook is skipped.
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Unpause"); }

  void Note(const std::string& what) { Journal().push_back(label + ":" + what); }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The journal outlives the fixture; without this, entries of an earlier test would show up
    // here.
    Journal().clear();
    engine = std::make_unique<Platform::Engine>();
    engine->SetScreensDirectory(std::string(CORVEL_SOURCE_DIR) + "/tests/platform/core/screens");
    engine->Registry().Register<Recorder>("Recorder");
    logId = Platform::Log::AddListener([this](const Platform::LogEntry& e) { logs.push_back(e); });
  }
  void TearDown() override {
    // The engine goes first so that entries logged during its shutdown still reach logs. The
    // listener captures this and must be removed before the fixture is destroyed.
    engine.reset();
    Platform::Log::RemoveListener(logId);
  }
  std::vector<std::string> Take() {
    auto j = Journal();
    Journal().clear();
    return j;
  }
  std::unique_ptr<Platform::Engine> engine;
  std::vector<Platform::LogEntry> logs;
  std::uint64_t logId = 0;
};

}  // namespace CoreTest
