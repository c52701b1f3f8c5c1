// What the HTTP client costs the frame loop, over HTTPS on loopback: a small request on a reused
// connection, one that needs a fresh TLS connection, a 5 MiB body, and making a client (which
// parses the system's CA bundle once). "steps" counts the Step() calls a request needed when
// stepping as soon as sockets have news (at 60 frames a second the frames needed are about the
// time over 16.7 ms, and never more than the steps); "longest_step_ms" is the slowest single
// call, which must stay well inside a 16 ms frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "platform/net/HttpClient.h"
#include "tests/platform/net/TestHttpsServer.h"

using namespace Platform;

namespace {

NetTest::TestHttpsServer& Server() {
  static NetTest::TestHttpsServer* server = [] {
    auto* s = new NetTest::TestHttpsServer();
    s->Routes().Get("/small", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"status":"OK","message":"","data":true})", "application/json");
    });
    s->Routes().Get("/large", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5u * 1024u * 1024u, 'j'), "application/octet-stream");
    });
    s->Start();
    return s;
  }();
  return *server;
}

HttpClientOptions Trusting() {
  HttpClientOptions options;
  options.caFile = Server().CaFile();
  return options;
}

// Steps like the frame loop does, timing each step (the wait for sockets is not counted).
void Fetch(HttpClient& client, const std::string& path, benchmark::State& state, double& steps,
           double& longest) {
  auto request = client.Send("GET", Server().Url(path));
  int count = 0;
  while (!request->IsDone()) {
    auto start = std::chrono::steady_clock::now();
    client.Step();
    auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    longest = std::max(longest, took.count());
    ++count;
    if (!request->IsDone()) client.Wait(std::chrono::milliseconds(16));
  }
  if (request->StatusCode() != 200) state.SkipWithError(request->Error().c_str());
  steps += count;
}

void BM_SmallRequestReusedConnection(benchmark::State& state) {
  HttpClient client(Trusting());
  double steps = 0, longest = 0;
  Fetch(client, "/small", state, steps, longest);  // opens the connection
  steps = 0;
  for (auto _ : state) Fetch(client, "/small", state, steps, longest);
  state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
  state.counters["longest_step_ms"] = longest;
}
BENCHMARK(BM_SmallRequestReusedConnection)->Unit(benchmark::kMillisecond);

void BM_SmallRequestNewConnection(benchmark::State& state) {
  double steps = 0, longest = 0;
  for (auto _ : state) {
    // Building the trust store (parsing the system's CA bundle) is start-up work, not per request.
    state.PauseTiming();
    auto client = std::make_unique<HttpClient>(Trusting());
    state.ResumeTiming();
    Fetch(*client, "/small", state, steps, longest);
    state.PauseTiming();
    client.reset();
    state.ResumeTiming();
  }
  state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
  state.counters["longest_step_ms"] = longest;
}
BENCHMARK(BM_SmallRequestNewConnection)->Unit(benchmark::kMillisecond);

void BM_FiveMebibyteBody(benchmark::State& state) {
  HttpClient client(Trusting());
  double steps = 0, longest = 0;
  for (auto _ : state) Fetch(client, "/large", state, steps, longest);
  state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
  state.counters["longest_step_ms"] = longest;
}
BENCHMARK(BM_FiveMebibyteBody)->Unit(benchmark::kMillisecond);

void BM_ClientCreation(benchmark::State& state) {
  for (auto _ : state) {
    HttpClient client(Trusting());
    benchmark::DoNotOptimize(&client);
  }
}
BENCHMARK(BM_ClientCreation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
