// The sandbox store's purchase sheet, tapped through the engine's real input path: it shows the
// product, decides the purchase with its buttons, takes every tap while open, and goes away.
#include <gmock/gmock.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/os/store/SandboxSheet.h"
#include "platform/os/store/SandboxStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "tests/platform/os/store/RecordingListener.h"

namespace fs = std::filesystem;
using Platform::SandboxStore;
using Platform::Testing::RecordingListener;

namespace {

class SandboxSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "corvel-sheet-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    SandboxStore::Options options;
    options.stateFile = (dir / SandboxStore::StateFileName).string();
    options.mode = SandboxStore::Mode::Sheet;
    options.products.Add("GooglePlay", "and.one", {"Starter pack", "¥160"});
    store = std::make_unique<SandboxStore>(engine, std::move(options));
    config.AddProduct("app.one", Platform::ProductType::Consumable, {{"GooglePlay", "and.one"}});
    store->Initialize(listener, config);
    Frames(1);
    ASSERT_TRUE(listener.controller);
  }
  void TearDown() override {
    store.reset();
    fs::remove_all(dir);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      store->FinishWrites();
      engine.Frame();
    }
  }
  void Buy() {
    listener.controller->InitiatePurchase(*listener.controller->Products().WithId("app.one"));
  }
  Platform::GameObject* Sheet(const std::string& path = "") {
    return engine.FindObject("/SandboxStoreSheet" + path);
  }
  std::string TextOf(const std::string& path) {
    Platform::GameObject* o = Sheet(path);
    return o && o->GetComponent<Platform::Label>() ? o->GetComponent<Platform::Label>()->Text()
                                                   : "(none)";
  }
  void TapAt(Platform::Vec2 p) {
    engine.Input().PointerDown(p);
    engine.Input().PointerUp(p);
    Frames(1);
  }
  void Tap(const std::string& path) {
    Platform::GameObject* o = Sheet(path);
    ASSERT_NE(o, nullptr) << path;
    TapAt(o->WorldRect().Center());
  }

  Platform::Engine engine;
  fs::path dir;
  Platform::ConfigurationBuilder config;
  RecordingListener listener;
  std::unique_ptr<SandboxStore> store;
};

TEST_F(SandboxSheetTest, ShowsTheProductAndOpensWithAFade) {
  EXPECT_EQ(Sheet(), nullptr);
  Buy();
  ASSERT_NE(Sheet(), nullptr);
  EXPECT_TRUE(store->SheetOpen());
  EXPECT_EQ(TextOf("/Panel/Store"), "Google Play");
  EXPECT_EQ(TextOf("/Panel/Title"), "Starter pack");
  EXPECT_EQ(TextOf("/Panel/Price"), "¥160");
  EXPECT_EQ(TextOf("/Panel/BuyButton/Text"), "購入");
  EXPECT_EQ(TextOf("/Panel/CancelButton/Text"), "キャンセル");
  // Over the whole canvas, the panel across its width and reaching past its bottom edge.
  EXPECT_EQ(Sheet("/Dim")->WorldRect().w, 750);
  EXPECT_EQ(Sheet("/Dim")->WorldRect().h, 1334);
  const Platform::Rect panel = Sheet("/Panel")->LocalRect();
  EXPECT_FLOAT_EQ(panel.x, 0);
  EXPECT_FLOAT_EQ(panel.w, 750);
  EXPECT_GE(panel.y + panel.h, 1334);
  // 0.2 s: 12 frames of the virtual clock.
  EXPECT_LT(Sheet("/Panel")->Rect().localScale.x, 1.0f);
  Frames(12);
  EXPECT_FLOAT_EQ(Sheet("/Panel")->Rect().localScale.x, 1.0f);
}

TEST_F(SandboxSheetTest, ItsButtonsDecideThePurchase) {
  struct Case {
    const char* tap;
    const char* event;
  };
  const Case cases[] = {
      {"/Panel/BuyButton", "purchase app.one"},
      {"/Panel/CancelButton", "failed app.one user_cancelled"},
      {"/Dim", "failed app.one user_cancelled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tap);
    Buy();
    Frames(12);
    listener.events.clear();
    Tap(c.tap);
    Frames(2);
    EXPECT_EQ(listener.events, std::vector<std::string>{c.event});
    EXPECT_FALSE(store->SheetOpen());
    EXPECT_EQ(Sheet(), nullptr) << "the sheet's objects are gone";
  }
}

TEST_F(SandboxSheetTest, TakesEveryTapWhileOpenAndSurvivesAScreenChange) {
  // A button of the app's where the sheet's buy button will be.
  Platform::GameObject* appButton = engine.CreateObject("AppButton");
  appButton->MutableRect().sizeDelta = {750, 1334};
  appButton->AddComponent<Platform::Image>();
  int appTaps = 0;
  appButton->AddComponent<Platform::Button>()->onClick.Connect([&] { ++appTaps; });
  Buy();
  Frames(12);
  TapAt({375, 100});  // on the dimmed area: the sheet cancels, the app hears nothing
  EXPECT_EQ(appTaps, 0);
  Buy();
  Destroy(appButton);
  Frames(2);
  ASSERT_TRUE(store->SheetOpen()) << "the sheet outlives the app's objects";
  Tap("/Panel/BuyButton");
  Frames(2);
  EXPECT_EQ(listener.events.back(), "purchase app.one");
}

TEST_F(SandboxSheetTest, AnAnswerGivenAfterTheAppInitializedAgainGoesToTheNewListener) {
  Buy();
  Frames(2);
  RecordingListener again;
  store->Initialize(again, config);  // the app's screen came back while the sheet was open
  Frames(2);
  ASSERT_TRUE(store->SheetOpen());
  Tap("/Panel/BuyButton");
  Frames(2);
  EXPECT_EQ(again.events, (std::vector<std::string>{"initialized", "purchase app.one"}));
  EXPECT_EQ(listener.events, std::vector<std::string>{"initialized"});
}

TEST_F(SandboxSheetTest, TheAutomationCanAskForTheSheetOutsideTheWindow) {
  SandboxStore::Options options;
  options.stateFile = (dir / "automatic.json").string();
  options.products.Add("GooglePlay", "and.one", {"Starter pack", "¥160"});
  store = std::make_unique<SandboxStore>(engine, std::move(options));
  RecordingListener headless;
  store->Initialize(headless, config);
  Frames(1);
  ASSERT_EQ(store->SetNextPurchase("sheet"), "");
  headless.controller->InitiatePurchase(*headless.controller->Products().WithId("app.one"));
  ASSERT_TRUE(store->SheetOpen());
  Tap("/Panel/CancelButton");
  Frames(2);
  EXPECT_EQ(headless.events.back(), "failed app.one user_cancelled");
  // Without the automation's word, headless purchases complete without a sheet.
  headless.controller->InitiatePurchase(*headless.controller->Products().WithId("app.one"));
  EXPECT_FALSE(store->SheetOpen());
  Frames(3);
  EXPECT_EQ(headless.events.back(), "purchase app.one");
}

}  // namespace

namespace {

TEST(SandboxSheetTitle, LongTitlesGetSmallerAndTheLongestAreCutToTwoLines) {
  struct Case {
    std::string title;
    int size;
    bool cut;
  };
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const Case cases[] = {
      {"レアガチャ 7枚パック", 40, false},
      {repeat("あ", 29), 40, false},
      {repeat("あ", 32), 34, false},
      {repeat("a", 60), 34, false},
      {repeat("あ", 40), 28, false},
      {repeat("あ", 45), 24, false},
      {repeat("あ", 60), 24, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(Platform::SandboxSheet::TitleFontSize(c.title), c.size);
    std::string fitted = Platform::SandboxSheet::FitTitle(c.title);
    if (!c.cut) {
      EXPECT_EQ(fitted, c.title);
      continue;
    }
    EXPECT_LT(fitted.size(), c.title.size());
    EXPECT_EQ(fitted.substr(fitted.size() - 3), "…");
    EXPECT_EQ(c.title.compare(0, fitted.size() - 3, fitted, 0, fitted.size() - 3), 0)
        << "cut between whole characters";
  }
}

}  // namespace
