// What loading a long screen costs, counted rather than timed: heap allocations while its
// references are resolved, and in a whole load as the screen grows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "TestSupport.h"
#include "platform/core/SceneDefinition.h"
#include "tests/support/AllocationCounter.h"

using Corvel::Testing::AllocationCounter::allocations;
using Corvel::Testing::AllocationCounter::counting;

using namespace Platform;

namespace {

class Linked : public Component {
 public:
  int number = 0;
  Weak<GameObject> peer;
  static void DeclareFields(FieldList<Linked>& f) {
    f.Add("number", &Linked::number).Add("peer", &Linked::peer);
  }
};

template <class Fn>
long AllocationsOf(Fn&& fn) {
  allocations = 0;
  counting = true;
  fn();
  counting = false;
  return allocations.load();
}

int PeerOf(int item, int items) {
  return int((long(item) * 7919) % items);
}

class LoadCostTest : public CoreTest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine->Registry().Register<Linked>("Linked");
    dir =
        std::filesystem::temp_directory_path() / ("corvel-load-cost-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine->SetScreensDirectory(dir.string());
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    EngineTest::TearDown();
  }

  // screens/<name>.json: Screen/List/Item0..Item<n-1>; with references, item i refers to item
  // (i * 7919) % n, so that the lookups land all over the list.
  std::string WriteScreen(int items, bool references) {
    const std::string name = "items" + std::to_string(items) + (references ? "ref" : "flat");
    std::string json = R"({"objects":[{"name":"Screen","children":[{"name":"List","children":[)";
    for (int i = 0; i < items; ++i) {
      if (i > 0) json += ',';
      json += R"({"name":"Item)" + std::to_string(i) +
              R"(","components":[{"type":"Linked","number":)" + std::to_string(i);
      if (references) {
        json += R"(,"peer":{"ref":"Screen/List/Item)" + std::to_string(PeerOf(i, items)) + R"("})";
      }
      json += "}]}";
    }
    json += "]}]}]}";
    std::ofstream(dir / (name + ".json")) << json;
    return name;
  }

  std::filesystem::path dir;
};

// Item <i> of the built list refers where the screen says.
void ExpectPeersResolved(const std::vector<std::unique_ptr<GameObject>>& roots, int items) {
  ASSERT_EQ(roots.size(), 1u);
  GameObject* list = roots[0]->FindChild("List");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->ChildCount(), std::size_t(items));
  for (int i : {0, 1, items / 2, items - 1}) {
    EXPECT_EQ(list->Child(std::size_t(i))->GetComponent<Linked>()->peer.Get(),
              list->Child(std::size_t(PeerOf(i, items))))
        << "item " << i;
  }
}

}  // namespace

TEST_F(LoadCostTest, ResolvingReferencesAllocatesAlmostNothingPerReference) {
  constexpr int kItems = 4000;
  // Building the objects of the two screens, the JSON already parsed: the references may add a
  // few allocations for the whole list of them, not some for each one.
  long build[2] = {0, 0};
  for (bool references : {false, true}) {
    const std::string name = WriteScreen(kItems, references);
    auto def = SceneDefinition::LoadFile((dir / (name + ".json")).string(), name + ".json");
    std::vector<std::unique_ptr<GameObject>> roots;
    build[references] = AllocationsOf([&] { def->BuildRoots(engine->Registry(), roots, name); });
    if (references) ExpectPeersResolved(roots, kItems);
  }
  EXPECT_GT(build[0], kItems);  // the counter sees the objects being made
  EXPECT_LE(build[1], build[0] + kItems / 20)
      << build[0] << " allocations without references, " << build[1] << " with " << kItems;
}

TEST_F(LoadCostTest, LoadingAScreenOfReferencesAllocatesInProportionToItsSize) {
  long loads[2] = {0, 0};
  int index = 0;
  for (int items : {1000, 4000}) {
    const std::string name = WriteScreen(items, true);
    std::shared_ptr<SceneOperation> op;
    loads[index++] = AllocationsOf([&] {
      op = engine->LoadScene(name, LoadSceneMode::Replace);
      engine->Frame();
    });
    EXPECT_TRUE(op->Error().empty()) << op->Error();
  }
  // Reading, parsing, building, resolving and waking the screen: four times the items, four
  // times the allocations, give or take the few that grow lists.
  EXPECT_GT(loads[0], 1000);
  EXPECT_LE(loads[1], loads[0] * 42 / 10)
      << loads[0] << " allocations for 1,000 items, " << loads[1] << " for 4,000";
}
