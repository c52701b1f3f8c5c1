// One frame of the engine with 1,000 active objects (each with an updating component) and 200
// routines waiting, and the number of heap allocations such an idle frame makes (goal: none).
// Beside it, the floor: the same hook calls on the same components, and the same routine resumes,
// over flat arrays with nothing in the way. The ratio of the two is the cost of the frame loop.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/Engine.h"
// The counting allocator is malloc-backed, so free is the matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "tests/support/AllocationCounter.h"

namespace {

using Corvel::Testing::AllocationCounter::allocations;
using Corvel::Testing::AllocationCounter::counting;

class Ticker : public Platform::Component {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};

Platform::Routine Waiter(int kind) {
  for (;;) {
    if (kind % 2 == 0) {
      co_await Platform::NextFrame();
    } else {
      co_await Platform::WaitSeconds(3600);
    }
  }
}

void Populate(Platform::Engine& engine) {
  Platform::GameObject* root = engine.CreateObject("Root");
  Ticker* host = root->AddComponent<Ticker>();
  for (int i = 0; i < 1000; ++i) {
    Platform::GameObject* parent = i < 100 ? root : root->Child(std::size_t(i % 100));
    engine.CreateObject("Item", parent)->AddComponent<Ticker>();
  }
  for (int i = 0; i < 200; ++i) host->StartRoutine(Waiter(i));
  engine.RunFrames(3);  // let starts and first waits settle
}

void BM_IdleFrame(benchmark::State& state) {
  Platform::Engine engine;
  Populate(engine);
  allocations = 0;
  counting = true;
  std::size_t frames = 0;
  for (auto _ : state) {
    engine.Frame();
    ++frames;
  }
  counting = false;
  state.counters["allocs_per_frame"] =
      benchmark::Counter(double(allocations.load()) / double(frames ? frames : 1));
  state.counters["routines"] = double(engine.RunningRoutineCount());
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

// A bare coroutine for the floor: suspends at every co_await, resumed by hand.
struct BareRoutine {
  struct promise_type {
    BareRoutine get_return_object() {
      return {std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::abort(); }
  };
  std::coroutine_handle<promise_type> handle;
};

BareRoutine BareWaiter() {
  for (;;) co_await std::suspend_always{};
}

void BM_IdleFrameFloor(benchmark::State& state) {
  Platform::Engine engine;
  Populate(engine);
  std::vector<Platform::Component*> components;
  engine.VisitAll([&](Platform::GameObject* o) {
    for (std::size_t i = 0; i < o->ComponentCount(); ++i) components.push_back(o->ComponentAt(i));
  });
  // Half the routines wait for the next frame (resumed every frame), half for an hour (their
  // deadline is compared every frame).
  std::vector<std::coroutine_handle<>> nextFrame;
  std::vector<std::int64_t> deadlines(100, std::int64_t(3600) * 1'000'000);
  for (int i = 0; i < 100; ++i) nextFrame.push_back(BareWaiter().handle);
  for (auto h : nextFrame) h.resume();
  std::int64_t now = 0;
  for (auto _ : state) {
    now += 16'667;
    for (Platform::Component* c : components) c->Update();
    for (std::coroutine_handle<> h : nextFrame) h.resume();
    std::size_t due = 0;
    for (std::int64_t d : deadlines) due += now >= d ? 1 : 0;
    for (Platform::Component* c : components) c->LateUpdate();
    benchmark::DoNotOptimize(due);
  }
  for (auto h : nextFrame) h.destroy();
  state.counters["components"] = double(components.size());
}
BENCHMARK(BM_IdleFrameFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
