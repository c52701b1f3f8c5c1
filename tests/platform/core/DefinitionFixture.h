#pragma once
// Shared pieces of the loader tests: a screens directory of real files in a temporary folder,
// and small components with fields of each kind, signals and bindable methods.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace CoreTest {

// Values of each field kind (the theme and prefab tests read them back).
class Swatch : public Platform::Component {
 public:
  Platform::Color color{1, 1, 1, 1};
  std::string text;
  int size = 0;
  Platform::Weak<Platform::GameObject> peer;
  Platform::Weak<Swatch> other;

  static void DeclareFields(Platform::FieldList<Swatch>& f) {
    f.Add("color", &Swatch::color)
        .Add("text", &Swatch::text)
        .Add("size", &Swatch::size)
        .Add("peer", &Swatch::peer)
        .Add("other", &Swatch::other);
  }
};

// Another type with a field of the same name: styles are for one type only.
class Tag : public Platform::Component {
 public:
  int size = 0;
  static void DeclareFields(Platform::FieldList<Tag>& f) { f.Add("size", &Tag::size); }
};

// Signals as fields, as widgets declare them (a click, a moved position).
class Emitter : public Platform::Component {
 public:
  Platform::Signal<> onFire;
  Platform::Signal<Platform::Vec2> onMove;
  static void DeclareFields(Platform::FieldList<Emitter>& f) {
    f.Add("onFire", &Emitter::onFire).Add("onMove", &Emitter::onMove);
  }
};

// Bindable methods of each parameter kind; every call is written to `calls`.
class Target : public Platform::Component {
 public:
  std::vector<std::string> calls;
  void Hit() { calls.push_back("Hit"); }
  void Say(const std::string& s) { calls.push_back("Say " + s); }
  void Take(Platform::GameObject* o) { calls.push_back("Take " + (o ? o->Name() : "null")); }
  void Pick(Swatch* s) { calls.push_back("Pick " + (s ? s->text : "null")); }
  void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
  void Move(Platform::Vec2 v) {
    calls.push_back("Move " + std::to_string(int(v.x)) + "," + std::to_string(int(v.y)));
  }
  static void DeclareFields(Platform::FieldList<Target>& f) {
    f.Method("Hit", &Target::Hit)
        .Method("Say", &Target::Say)
        .Method("Take", &Target::Take)
        .Method("Pick", &Target::Pick)
        .Method("Count", &Target::Count)
        .Method("Move", &Target::Move);
  }
};

class DefinitionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::Log::SetEcho(false);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("corvel-defs-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "prefabs");
    engine = std::make_unique<Platform::Engine>();
    engine->SetScreensDirectory(dir.string());
    engine->Registry().Register<Swatch>("Swatch");
    engine->Registry().Register<Tag>("Tag");
    engine->Registry().Register<Emitter>("Emitter");
    engine->Registry().Register<Target>("Target");
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
    Platform::Log::SetEcho(true);
  }

  // Writes `text` to `relative` in the screens directory ("x.json", "prefabs/P.json").
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(dir / relative) << text;
  }
  // Loads screens/<name>.json replacing everything; the error, empty when it loaded.
  std::string Load(const std::string& name) {
    auto op = engine->LoadScene(name, Platform::LoadSceneMode::Replace);
    engine->Frame();
    EXPECT_TRUE(op->IsDone());
    return op->Error();
  }
  // Writes and loads a screen; fails the test when it does not load.
  void MustLoad(const std::string& text) {
    Write("s.json", text);
    std::string error = Load("s");
    ASSERT_EQ(error, "");
  }
  Platform::GameObject* Obj(const std::string& path) {
    Platform::GameObject* o = engine->FindObject("s/" + path);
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
  // Every fragment of `expected` must appear in the error of loading `text` as screens/s.json.
  void ExpectError(const std::string& text, const std::vector<std::string>& expected) {
    Write("s.json", text);
    std::string error = Load("s");
    EXPECT_NE(error, "") << text;
    for (const auto& part : expected) {
      EXPECT_NE(error.find(part), std::string::npos) << "missing '" << part << "' in: " << error;
    }
  }

  std::filesystem::path dir;
  std::unique_ptr<Platform::Engine> engine;
};

}  // namespace CoreTest
