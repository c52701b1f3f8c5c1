#pragma once
// Shared fixture of the widget tests: an engine with the widgets registered, the test screens of
// this folder, and helpers that drive the real input path.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UiComponents.h"

namespace UiTest {

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::Log::SetEcho(false);
    engine = std::make_unique<Platform::Engine>();
    Platform::RegisterUiComponents(engine->Registry());
    engine->SetScreensDirectory(std::string(CORVEL_SOURCE_DIR) + "/tests/platform/ui/screens");
    logId = Platform::Log::AddListener([this](const Platform::LogEntry& e) { logs.push_back(e); });
  }
  void TearDown() override {
    engine.reset();
    Platform::Log::RemoveListener(logId);
    Platform::Log::SetEcho(true);
  }

  // Loads a screen replacing all and runs the frame in which it takes effect.
  void Load(const std::string& name) {
    auto op = engine->LoadScene(name, Platform::LoadSceneMode::Replace);
    engine->Frame();
    ASSERT_TRUE(op->IsDone()) << name;
    ASSERT_EQ(op->Error(), "") << name;
    scene = name;
  }
  Platform::GameObject* Obj(const std::string& path) {
    Platform::GameObject* o = engine->FindObject(scene + "/" + path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  template <class T>
  T* Get(const std::string& path) {
    Platform::GameObject* o = Obj(path);
    T* c = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return c;
  }
  Platform::Vec2 Center(const std::string& path) { return Obj(path)->WorldRect().Center(); }
  // A press and release at one point, in one frame.
  void Tap(Platform::Vec2 p) {
    engine->Input().PointerDown(p);
    engine->Input().PointerUp(p);
    engine->Frame();
  }
  void Type(const std::string& text) {
    engine->Input().Text(text);
    engine->Frame();
  }
  void Key(Platform::InputEvent::Kind kind, const std::string& text = {}) {
    engine->Input().Queue({kind, {}, text});
    engine->Frame();
  }

  std::unique_ptr<Platform::Engine> engine;
  std::string scene;
  std::vector<Platform::LogEntry> logs;
  std::uint64_t logId = 0;
};

}  // namespace UiTest
