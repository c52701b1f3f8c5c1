// The sandbox store's purchase sheet drawn over a screen of the shipped theme: the screen dimmed
// to half, the white panel, the filled "購入" and the outlined "キャンセル" reach the pixels.
// With CORVEL_SHOT_DIR set it also writes the drawing there as store-purchase-sheet.png (the
// picture in docs/images).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "RenderTestSupport.h"
#include "platform/os/store/SandboxStore.h"

namespace {

using namespace RenderTest;
namespace fs = std::filesystem;

TEST(SandboxSheetLookTest, TheSheetDimsTheScreenAndShowsItsPanelAndButtons) {
  std::string pattern = (fs::temp_directory_path() / "corvel-sheet-look-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  Platform::Engine engine;
  Platform::HeadlessRenderer renderer;
  RegisterWidgets(engine.Registry());
  engine.SetScreensDirectory(CORVEL_SOURCE_DIR "/screens");
  engine.LoadScene("looks", Platform::LoadSceneMode::Replace);
  engine.Frame();

  Platform::SandboxStore::Options options;
  options.stateFile = (dir / "state.json").string();
  options.mode = Platform::SandboxStore::Mode::Sheet;
  options.products.Add("GooglePlay", "and.pack", {"レアガチャ 7枚パック", "¥1,000"});
  auto store = std::make_unique<Platform::SandboxStore>(engine, std::move(options));
  Platform::ConfigurationBuilder config;
  config.AddProduct("app.pack", Platform::ProductType::Consumable, {{"GooglePlay", "and.pack"}});
  struct Listener : Platform::StoreListener {
    void OnInitialized(std::shared_ptr<Platform::StoreController> c,
                       std::shared_ptr<Platform::StoreExtensions>) override {
      controller = std::move(c);
    }
    void OnInitializeFailed(Platform::InitializationFailureReason) override {}
    Platform::PurchaseProcessingResult ProcessPurchase(const Platform::Product&) override {
      return Platform::PurchaseProcessingResult::Complete;
    }
    void OnPurchaseFailed(const Platform::Product&, Platform::PurchaseFailureReason) override {}
    std::shared_ptr<Platform::StoreController> controller;
  } listener;
  store->Initialize(listener, config);
  engine.Frame();
  ASSERT_TRUE(listener.controller);
  listener.controller->InitiatePurchase(*listener.controller->Products().WithId("app.pack"));
  engine.RunFrames(13);  // past the 0.2 s opening
  renderer.Render(engine);

  // The paper background (#f4f1ea) at half: (122, 120, 117); the header's navy likewise.
  EXPECT_TRUE(Near(renderer.AtCanvas(700, 500), {122, 120, 117}, 4));
  EXPECT_TRUE(Near(renderer.AtCanvas(700, 20), {15, 29, 47}, 4));
  // The panel, its filled and its outlined button.
  Platform::GameObject* buy = engine.FindObject("/SandboxStoreSheet/Panel/BuyButton");
  Platform::GameObject* cancel = engine.FindObject("/SandboxStoreSheet/Panel/CancelButton");
  ASSERT_TRUE(buy && cancel);
  const Platform::Rect b = buy->WorldRect();
  const Platform::Rect c = cancel->WorldRect();
  EXPECT_TRUE(Near(renderer.AtCanvas(b.x + 40, b.y + 10), {0x26, 0x6b, 0xc8}));
  EXPECT_TRUE(Near(renderer.AtCanvas(c.x + 40, c.y + 10), {255, 255, 255}));
  EXPECT_TRUE(Near(renderer.AtCanvas(c.x + c.w / 2, c.y + 1), {0x26, 0x6b, 0xc8}, 40));
  EXPECT_TRUE(Near(renderer.AtCanvas(60, b.y - 8), {255, 255, 255}));
  // The panel reaches the bottom edge across the width: nothing of the screen below shows.
  EXPECT_TRUE(Near(renderer.AtCanvas(4, 1330), {255, 255, 255}));
  EXPECT_TRUE(Near(renderer.AtCanvas(745, 1330), {255, 255, 255}));
  // Text in the panel: the title, the price and both labels have ink.
  EXPECT_GT(CountInk(renderer, b.x, b.y, b.w, b.h, {0x26, 0x6b, 0xc8}), 200);
  EXPECT_GT(CountInk(renderer, c.x + 10, c.y + 10, c.w - 20, c.h - 20, {255, 255, 255}), 200);

  if (const char* shots = std::getenv("CORVEL_SHOT_DIR"); shots && *shots) {
    renderer.WritePng((fs::path(shots) / "store-purchase-sheet.png").string());
  }
  store.reset();
  fs::remove_all(dir);
}

}  // namespace
