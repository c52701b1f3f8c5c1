#pragma once
// A fresh cache directory per test and a restartable preference store: every test starts as a
// first run on a clean device, and Restart() is what a killed and relaunched app sees.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/storage/JsonPrefs.h"
#include "client/storage/JsonPrefsDefinition.h"
#include "client/storage/UserAccessToken.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/os/LocalClock.h"

namespace StorageTest {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A full disk, made real with the file-size limit: writing a file beyond `bytes` fails with
// EFBIG (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
  }

 private:
  rlimit saved{};
  void (*previousHandler)(int) = nullptr;
};

class CacheDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvel-storage-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    Platform::Settings::Set("cache_dir", dir.string());
    Corvel::Data::JsonPrefs::Discard();
    Corvel::Domain::User::UserAccessToken::ResetMemory();
    // The local clock stands still unless a test moves it: names and expiries stay exact.
    Platform::LocalClock::SetTimeSource([this] { return virtualMicros; });
    logId =
        Platform::Log::AddListener([this](const Platform::LogEntry& e) { logLines.push_back(e); });
  }

  void TearDown() override {
    Platform::Log::RemoveListener(logId);
    Corvel::Data::JsonPrefs::Discard();
    Corvel::Domain::User::UserAccessToken::ResetMemory();
    Platform::LocalClock::Reset();
    Platform::LocalClock::SetTimeSource({});
    std::filesystem::remove_all(dir);
    Platform::Settings::Set("cache_dir", "");
  }

  // Drops the in-memory store and token without saving; the next operation reads the file.
  void Restart() {
    Corvel::Data::JsonPrefs::Discard();
    Corvel::Domain::User::UserAccessToken::ResetMemory();
  }

  std::filesystem::path PrefsPath() const { return Corvel::Data::JsonPrefsDefinition::FilePath(); }

  std::vector<std::filesystem::path> FilesInDir() const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      files.push_back(entry.path());
    return files;
  }

  std::string AllLogText() const {
    std::string text;
    for (const auto& line : logLines) text += line.message + "\n";
    return text;
  }

  // Moves a set local clock on.
  void AdvanceClock(std::int64_t micros) { virtualMicros += micros; }

  std::filesystem::path dir;
  std::int64_t virtualMicros = 0;
  std::vector<Platform::LogEntry> logLines;
  std::uint64_t logId = 0;
};

}  // namespace StorageTest
