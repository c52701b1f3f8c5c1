#pragma once
// An engine over the app's real "popup" and "confirm" screen definitions (copied into a temporary
// screens directory, with the theme and prefabs they use, beside a plain main screen "base"), with
// taps through the real input path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/dialogs/ConfirmWindowManager.h"
#include "client/dialogs/DialogComponents.h"
#include "client/dialogs/PopupManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiComponents.h"

namespace DialogTest {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvel-dialogs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    screens = pattern;
    const std::filesystem::path source = std::filesystem::path(CORVEL_SOURCE_DIR) / "screens";
    for (const char* name : {"popup.json", "confirm.json", "theme.json"}) {
      std::filesystem::copy_file(source / name, screens / name);
    }
    std::filesystem::copy(source / "prefabs", screens / "prefabs");
    std::ofstream(screens / "base.json")
        << R"({"objects": [{"name": "Canvas", "rect": {"stretch": true}}]})";

    Corvel::Application::Manager::PopupManager::ResetStatics();
    Quivo::Core::Confirm::ConfirmWindowManager::ResetStatics();
    engine = std::make_unique<Platform::Engine>();
    engine->SetScreensDirectory(screens.string());
    Platform::RegisterUiComponents(engine->Registry());
    Corvel::RegisterDialogComponents(engine->Registry());
    logId = Platform::Log::AddListener([this](const Platform::LogEntry& e) { logs.push_back(e); });
    engine->LoadScene("base", Platform::LoadSceneMode::Replace);
    engine->Frame();
  }

  void TearDown() override {
    engine.reset();
    Platform::Log::RemoveListener(logId);
    std::filesystem::remove_all(screens);
    for (const auto& e : logs) {
      EXPECT_NE(e.kind, Platform::LogKind::Error) << "unexpected error: " << e.message;
    }
  }

  Corvel::Application::Manager::PopupManager& Popups() {
    return *Corvel::Application::Manager::PopupManager::Instance();
  }

  int ScenesNamed(const std::string& name) const {
    int n = 0;
    for (const auto& s : engine->LoadedSceneNames()) n += s == name ? 1 : 0;
    return n;
  }

  // The text of a Text widget by object path, or "<missing>".
  std::string TextAt(const std::string& path) const {
    Platform::GameObject* o = engine->FindObject(path);
    Platform::Label* label = o ? o->GetComponent<Platform::Label>() : nullptr;
    return label ? label->Text() : "<missing>";
  }

  // A press and release at the object's centre (or near its top left corner, for an area that
  // something else covers in the middle), handled in the next frame.
  void Tap(const std::string& path, bool nearCorner = false) {
    Platform::GameObject* o = engine->FindObject(path);
    ASSERT_NE(o, nullptr) << path;
    Platform::Rect r = o->WorldRect();
    Platform::Vec2 at = nearCorner ? Platform::Vec2{r.x + 10, r.y + 10}
                                   : Platform::Vec2{r.x + r.w / 2, r.y + r.h / 2};
    engine->Input().PointerDown(at);
    engine->Input().PointerUp(at);
    engine->Frame();
  }

  // Steps until `done`; false after `maxFrames` frames without it.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      engine->Frame();
    }
    return done();
  }

  std::filesystem::path screens;
  std::unique_ptr<Platform::Engine> engine;
  std::vector<Platform::LogEntry> logs;
  std::uint64_t logId = 0;
};

}  // namespace DialogTest
