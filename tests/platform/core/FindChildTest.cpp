// FindChild on objects wide enough to answer from the name index: the same answers as a scan of
// the children in order, whatever happened to the children since the last lookup.
#include <gtest/gtest.h>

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
