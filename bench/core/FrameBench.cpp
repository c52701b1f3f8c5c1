// One frame of the engine with 1,000 active objects (each with an updating component) and 200
// routines waiting, and the number of heap allocations such an idle frame makes (goal: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/Engine.h"

namespace {

std::atomic<std::size_t> gAllocations{0};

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
  std::size_t before = gAllocations.load();
  std::size_t frames = 0;
  for (auto _ : state) {
    engine.Frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(double(gAllocations.load() - before) / double(frames ? frames : 1));
  state.counters["routines"] = double(engine.RunningRoutineCount());
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// Counting replacement of the global allocator (malloc-backed, so free is the matching release).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

BENCHMARK_MAIN();
