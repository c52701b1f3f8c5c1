#pragma once
// Shared pieces of the card resource tests: cards made in the test, real picture bytes, and an
// engine over a plain main screen with a fresh temporary cache directory, the process-wide card
// state reset before and after every test, and the log kept with the frame of each line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/api/ApiHttpClient.h"
#include "client/api/records/ICard.h"
#include "client/cards/CardManager.h"
#include "client/cards/CardResourceManager.h"
#include "client/cards/NetworkImageManager.h"
#include "client/dialogs/PopupManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/media/Bitmap.h"
#include "platform/media/JpegCodec.h"
#include "platform/media/PngCodec.h"
#include "platform/os/LocalClock.h"

namespace CardsTest {

using Bytes = std::vector<std::uint8_t>;
using CardPtr = std::shared_ptr<const Corvel::Scripts::Data::Entity::ICard>;

// A card with the fields the picture cache reads; the rest are empty.
class TestCard : public Corvel::Scripts::Data::Entity::ICard {
 public:
  TestCard(std::string id, std::string front, std::string back)
      : id(std::move(id)), front(std::move(front)), back(std::move(back)) {}
  const std::string& Id() const override { return id; }
  const std::string& DisplayName() const override { return empty; }
  const std::string& DisplayNameRuby() const override { return empty; }
  const std::string& AssetBundlePath() const override { return front; }
  const std::string& BackImagePath() const override { return back; }
  const std::string& Description() const override { return empty; }
  std::int32_t UniformNumber() const override { return 0; }
  bool IsValid() const override { return true; }
  std::int32_t Rarity() const override { return 0; }
  const std::string& Birthday() const override { return empty; }
  const std::string& Height() const override { return empty; }
  const std::string& Weight() const override { return empty; }
  const std::string& Birthplace() const override { return empty; }
  const std::string& HighSchool() const override { return empty; }
  const std::string& University() const override { return empty; }
  const std::string& Position() const override { return empty; }
  const std::string& CreatedAt() const override { return empty; }
  const std::string& UpdatedAt() const override { return empty; }

 private:
  std::string id, front, back, empty;
};

inline CardPtr MakeCard(std::string id, std::string front, std::string back = {}) {
  return std::make_shared<TestCard>(std::move(id), std::move(front), std::move(back));
}

// A picture with a vertical gradient, so it is neither blank nor trivially compressible.
inline Platform::Bitmap Gradient(int width, int height) {
  Platform::Bitmap b;
  b.width = width;
  b.height = height;
  b.format = Platform::PixelFormat::RGB24;
  b.pixels.resize(b.ExpectedSize());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
      b.pixels[i] = static_cast<std::uint8_t>(y * 255 / height);
      b.pixels[i + 1] = static_cast<std::uint8_t>(x * 255 / width);
      b.pixels[i + 2] = 128;
    }
  }
  return b;
}
inline Bytes JpegBytes(int width, int height) {
  return Platform::JpegCodec::Encode(Gradient(width, height), 90);
}
inline Bytes PngBytes(int width, int height) {
  return Platform::PngCodec::Encode(Gradient(width, height));
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}
inline Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline bool IsJpeg(const std::filesystem::path& path) {
  return Platform::JpegCodec::HasSignature(ReadFile(path));
}

struct LoggedLine {
  Platform::LogKind kind;
  std::string message;
  std::uint64_t frame;
};

class CardsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-cards-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    cacheDir = root / "cache";
    std::filesystem::create_directories(cacheDir);
    Platform::Settings::Set("cache_dir", cacheDir.string());
    Platform::Settings::Set("image_host", "127.0.0.1:9");
    ResetCardState();
    Corvel::Application::Manager::PopupManager::ResetStatics();
    engine = std::make_unique<Platform::Engine>();
    engine->SetScreensDirectory(std::string(CORVEL_SOURCE_DIR) + "/tests/client/cards/screens");
    Platform::LocalClock::SetTimeSource([this] { return engine ? engine->TimeMicros() : 0; });
    logId = Platform::Log::AddListener([this](const Platform::LogEntry& e) {
      lines.push_back({e.kind, e.message, engine ? engine->FrameCount() : 0});
    });
    engine->LoadScene("home", Platform::LoadSceneMode::Replace);
    engine->Frame();
  }

  void TearDown() override {
    ResetCardState();
    engine.reset();
    Corvel::Scripts::Controller::Core::ApiHttpClient::Use(nullptr);
    Platform::Log::RemoveListener(logId);
    Platform::LocalClock::Reset();
    Platform::LocalClock::SetTimeSource(nullptr);
    std::error_code ignored;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root, ignored);
    Platform::Settings::Set("cache_dir", "");
    Platform::Settings::Set("image_host", "");
  }

  static void ResetCardState() {
    Quivo::Core::Network::Image::NetworkImageManager::ResetForTests();
    Corvel::Scripts::Domain::CardResourceManager::ResetForTests();
    Corvel::Application::Manager::CardManager::ResetForTests();
  }

  // One frame, then waits for the picture worker's jobs of that frame, so that what the worker
  // does lands between two frames and a test can count frames as the frame thread sees them.
  void Step() {
    engine->Frame();
    Quivo::Core::Network::Image::NetworkImageManager::Worker().Drain();
  }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) Step();
  }
  // Steps frames until `done`. Given a frame count, that bounds the wait (for what the virtual
  // clock decides); without one, the wait is for the server and is bounded by 60 s of real time,
  // since a frame with nothing to do is so short that any frame count runs out on a busy machine.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 0) {
    if (maxFrames > 0) {
      for (int i = 0; i < maxFrames && !done(); ++i) Step();
      return done();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) Step();
    return done();
  }

  std::vector<std::string> Messages(Platform::LogKind kind) const {
    std::vector<std::string> out;
    for (const auto& l : lines) {
      if (l.kind == kind) out.push_back(l.message);
    }
    return out;
  }
  bool Logged(Platform::LogKind kind, const std::string& part) const {
    for (const auto& l : lines) {
      if (l.kind == kind && l.message.find(part) != std::string::npos) return true;
    }
    return false;
  }
  // Every file below the directory, relative to it, sorted.
  static std::vector<std::string> FilesBelow(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file()) out.push_back(std::filesystem::relative(it->path(), dir).string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  std::filesystem::path root;
  std::filesystem::path cacheDir;
  std::unique_ptr<Platform::Engine> engine;
  std::vector<LoggedLine> lines;
  std::uint64_t logId = 0;
};

}  // namespace CardsTest
