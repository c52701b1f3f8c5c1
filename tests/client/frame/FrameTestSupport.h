/*
 * Gives each frame test a new engine, an empty cache directory of its own and a record of what was
 * logged. SetUp prepares the directory and the setting before it builds the engine and registers
 * the components. The log listener comes last, so messages from the setup itself are not in logs.
 * TearDown undoes this with the engine first.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientComponents.h"
#include "client/frame/SingletonBehaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

namespace FrameTest {

class TestSingleton : public Corvel::Utility::SingletonBehaviour<TestSingleton> {
 public:
  static constexpr const char* kQualifiedName = "Corvel.Test.TestSingleton";
  static void DeclareFields(Platform::FieldList<TestSingleton>&) {}
};

// An engine over the test screens and a fresh temporary cache directory.
class ClientFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs in parallel processes out of each other's
    // directories.
    cacheDir = std::filesystem::temp_directory_path() /
               ("corvel-frame-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(cacheDir);
    std::filesystem::create_directories(cacheDir);
    Platform::Settings::Set("cache_dir", cacheDir.string());
    // Static state outlives an engine, so it is cleared before the next engine is built.
    TestSingleton::ResetStatics();
    engine = std::make_unique<Platform::Engine>();
    engine->SetScreensDirectory(std::string(CORVEL_SOURCE_DIR) + "/tests/client/frame/screens");
    Corvel::RegisterClientComponents(engine->Registry());
    engine->Registry().Register<TestSingleton>("TestSingleton");
    logId = Platform::Log::AddListener([this](const Platform::LogEntry& e) { logs.push_back(e); });
  }
  void TearDown() override {
    // The engine goes while the listener is still registered, so its last messages can be
    // recorded. The listener captures this and must be removed before the fixture dies.
    engine.reset();
    Platform::Log::RemoveListener(logId);
    std::filesystem::remove_all(cacheDir);
  }
  bool Logged(Platform::LogKind kind, const std::string& part) const {
    for (auto& e : logs) {
      if (e.kind == kind && e.message.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::filesystem::path cacheDir;
  std::unique_ptr<Platform::Engine> engine;
  std::vector<Platform::LogEntry> logs;
  std::uint64_t logId = 0;
};

}  // namespace FrameTest
