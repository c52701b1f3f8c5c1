// Loading a screen of 4,000 items, each with a component whose field refers to another item, next
// to the floor: the same screen with the same objects and components but no references. The ratio
// of the two is the cost of resolving references; it stays flat as the screen grows (compare the
// 1,000 and 4,000 item runs). BM_LoadScreenReferenceAsJsonValue is the same screen read by a
// component whose field is an ordinary one that ignores its value: the {"ref": ...} objects are
// then handed to the field as JSON values, made from the document and kept until the build ends,
// which is what the reader spares a reference field.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Engine.h"

namespace {

// A field type whose value is read by nothing.
struct Ignored {};

}  // namespace

template <>
struct Platform::detail::FieldCodec<Ignored> {
  static void Load(Ignored&, const nlohmann::json&, LoadContext&) {}
};

namespace {

class Linked : public Platform::Component {
 public:
  int number = 0;
  Platform::Weak<Platform::GameObject> peer;
  static void DeclareFields(Platform::FieldList<Linked>& f) {
    f.Add("number", &Linked::number).Add("peer", &Linked::peer);
  }
};

// The same fields as Linked; `peer` takes any value and keeps nothing.
class Ignoring : public Platform::Component {
 public:
  int number = 0;
  Ignored peer;
  static void DeclareFields(Platform::FieldList<Ignoring>& f) {
    f.Add("number", &Ignoring::number).Add("peer", &Ignoring::peer);
  }
};

std::string ScreensDir() {
  static const std::string dir = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("corvel-scene-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return dir;
}

// screens/<name>.json: Screen/List/Item0..Item<n-1>, each with a component of `type`; with
// references, item i refers to item (i * 7919) % n, so lookups land all over the list.
std::string WriteScreen(int items, bool references, const std::string& type) {
  const std::string name =
      "items" + std::to_string(items) + (references ? "ref" : "flat") + type;
  std::string json = R"({"objects":[{"name":"Screen","children":[{"name":"List","children":[)";
  for (int i = 0; i < items; ++i) {
    if (i > 0) json += ',';
    json += R"({"name":"Item)" + std::to_string(i) +
            R"(","components":[{"type":")" + type + R"(","number":)" + std::to_string(i);
    if (references) {
      json += R"(,"peer":{"ref":"Screen/List/Item)" + std::to_string((i * 7919) % items) + R"("})";
    }
    json += "}]}";
  }
  json += "]}]}]}";
  std::ofstream(ScreensDir() + "/" + name + ".json") << json;
  return name;
}

void LoadScreen(benchmark::State& state, bool references, const std::string& type = "Linked") {
  const int items = int(state.range(0));
  const std::string name = WriteScreen(items, references, type);
  Platform::Engine engine;
  engine.SetScreensDirectory(ScreensDir());
  engine.Registry().Register<Linked>("Linked");
  engine.Registry().Register<Ignoring>("Ignoring");
  for (auto _ : state) {
    auto op = engine.LoadScene(name, Platform::LoadSceneMode::Replace);
    engine.Frame();
    if (!op->Error().empty()) {
      state.SkipWithError(op->Error().c_str());
      return;
    }
  }
  state.counters["items"] = items;
}

void BM_LoadScreenWithReferences(benchmark::State& state) {
  LoadScreen(state, true);
}
BENCHMARK(BM_LoadScreenWithReferences)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_LoadScreenFlatFloor(benchmark::State& state) {
  LoadScreen(state, false);
}
BENCHMARK(BM_LoadScreenFlatFloor)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_LoadScreenReferenceAsJsonValue(benchmark::State& state) {
  LoadScreen(state, true, "Ignoring");
}
BENCHMARK(BM_LoadScreenReferenceAsJsonValue)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
