// FindChild on objects wide enough to answer from the name index: the same answers as a scan of
// the children in order, whatever happened to the children since the last lookup.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestSupport.h"

using namespace Platform;
using namespace CoreTest;

namespace {

constexpr int kWide = 40;  // well past the width from which the index is used

GameObject* Wide(Engine& engine) {
  GameObject* parent = engine.CreateObject("Parent");
  for (int i = 0; i < kWide; ++i) engine.CreateObject("C" + std::to_string(i), parent);
  return parent;
}

// Several lookups, so that the index is built and then used.
GameObject* Find(GameObject* parent, const std::string& name) {
  GameObject* first = parent->FindChild(name);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(parent->FindChild(name), first) << name;
  return first;
}

}  // namespace

TEST_F(EngineTest, FindChildOnAWideObjectFindsEveryChildAndNothingElse) {
  GameObject* parent = Wide(*engine);
  for (int i = 0; i < kWide; ++i) {
    EXPECT_EQ(Find(parent, "C" + std::to_string(i)), parent->Child(std::size_t(i)));
  }
  EXPECT_EQ(Find(parent, "C"), nullptr);
  EXPECT_EQ(Find(parent, "C400"), nullptr);
  EXPECT_EQ(Find(parent, ""), nullptr);
}

TEST_F(EngineTest, FindChildFollowsChangesOfAWideObjectsChildren) {
  GameObject* parent = Wide(*engine);
  Find(parent, "C3");

  parent->Child(3)->SetName("Renamed");
  EXPECT_EQ(Find(parent, "C3"), nullptr);
  EXPECT_EQ(Find(parent, "Renamed"), parent->Child(3));

  GameObject* added = engine->CreateObject("Added", parent);
  EXPECT_EQ(Find(parent, "Added"), added);

  GameObject* moved = parent->Child(5);
  moved->SetParent(nullptr);
  EXPECT_EQ(Find(parent, "C5"), nullptr);
  EXPECT_EQ(Find(parent, "C6"), parent->Child(5));
  moved->SetParent(parent);
  EXPECT_EQ(Find(parent, "C5"), moved);

  Destroy(parent->Child(0));
  engine->Frame();
  EXPECT_EQ(Find(parent, "C0"), nullptr);
  EXPECT_EQ(Find(parent, "C1"), parent->Child(0));
}

TEST_F(EngineTest, FindChildOnAWideObjectPrefersTheFirstChildNotBeingDestroyed) {
  GameObject* parent = Wide(*engine);
  GameObject* a = engine->CreateObject("Twin", parent);
  GameObject* b = engine->CreateObject("Twin", parent);
  GameObject* c = engine->CreateObject("Twin", parent);
  EXPECT_EQ(Find(parent, "Twin"), a);
  Destroy(a);
  EXPECT_EQ(Find(parent, "Twin"), b);
  Destroy(b);
  Destroy(c);
  EXPECT_EQ(Find(parent, "Twin"), a);  // all going: the first still answers until removed
  engine->Frame();
  EXPECT_EQ(Find(parent, "Twin"), nullptr);
}

namespace {

// Writes screens/<name>.json in `dir`: Screen/List/Item0..Item<n-1>, item i referring to item
// (i * 7919) % n, so that the lookups land all over the list.
std::string WriteReferringScreen(const std::filesystem::path& dir, int items) {
  const std::string name = "referring" + std::to_string(items);
  std::string json = R"({"objects":[{"name":"Screen","children":[{"name":"List","children":[)";
  for (int i = 0; i < items; ++i) {
    if (i > 0) json += ',';
    json += R"({"name":"Item)" + std::to_string(i) +
            R"(","components":[{"type":"Recorder","peer":{"ref":"Screen/List/Item)" +
            std::to_string((i * 7919) % items) + R"("}}]})";
  }
  json += "]}]}]}";
  std::ofstream(dir / (name + ".json")) << json;
  return name;
}

// Child names compared while loading a screen of `items` items with one reference each.
std::uint64_t NameComparesOfLoading(Engine& engine, const std::filesystem::path& dir, int items) {
  const std::string name = WriteReferringScreen(dir, items);
  auto op = engine.LoadScene(name, LoadSceneMode::Replace);
  const std::uint64_t before = GameObject::NameCompares();
  engine.Frame();
  const std::uint64_t compares = GameObject::NameCompares() - before;
  EXPECT_TRUE(op->Error().empty()) << op->Error();
  // The references are right: the last item's points where the screen says.
  const std::string list = name + "/Screen/List/Item";
  GameObject* last = engine.FindObject(list + std::to_string(items - 1));
  EXPECT_NE(last, nullptr);
  if (last) {
    EXPECT_EQ(last->GetComponent<Recorder>()->peer.Get(),
              engine.FindObject(list + std::to_string(((items - 1) * 7919) % items)));
  }
  return compares;
}

}  // namespace

TEST_F(EngineTest, LoadingAScreenOfReferencesCostsInProportionToItsSize) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("corvel-find-child-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  engine->SetScreensDirectory(dir.string());
  const std::uint64_t small = NameComparesOfLoading(*engine, dir, 1000);
  const std::uint64_t large = NameComparesOfLoading(*engine, dir, 4000);
  std::filesystem::remove_all(dir);
  // The hashed index answers each reference with about one comparison: four times the items,
  // about four times the comparisons (a sorted index would grow 4.8 times, scanning the siblings
  // for every reference 16 times).
  EXPECT_GT(small, 0u);
  EXPECT_LE(large, small * 44 / 10)
      << small << " compares for 1,000 items, " << large << " for 4,000";
  EXPECT_LE(large, std::uint64_t(4000) * 40);
}
