/*
 * Exercises Signal and Connection when handlers connect or disconnect during an invocation, when a
 * handler throws, and when a component owns the connection. Order is read from a string log, calls
 * from captured counters, and the lifetime of a stored closure through a weak pointer.
 */
#include <gmock/gmock.h>

#include <stdexcept>

#include "TestSupport.h"
#include "platform/core/Signal.h"

using namespace Platform;
using ::testing::ElementsAre;

TEST(Signal, HandlersRunInOrderAndSurviveRemovalDuringInvocation) {
  Signal<int> sig;
  std::vector<std::string> log;
  Connection second;
  sig.Connect([&](int v) {
    log.push_back("first " + std::to_string(v));
    second.Disconnect();  // removes a handler that has not run yet
  });
  second = sig.Connect([&](int) { log.push_back("second"); });
  Connection self;
  self = sig.Connect([&](int) {
    log.push_back("third");
    self.Disconnect();  // removes itself while running
    // Missing from the first log and present in the second: a handler connected during an
    // invocation waits for the next one.
    sig.Connect([&](int) { log.push_back("added"); });
  });
  sig.Invoke(1);
  EXPECT_THAT(log, ElementsAre("first 1", "third"));
  log.clear();
  sig.Invoke(2);
  EXPECT_THAT(log, ElementsAre("first 2", "added"));
}

TEST(Signal, AHandlerThatThrowsLeavesTheSignalDroppingRemovedHandlers) {
  Signal<> sig;
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  // After held is reset, the copy captured here is the last strong reference, so watch expires
  // once the closure is destroyed.
  Connection holder = sig.Connect([held] {});
  held.reset();
  Connection thrower = sig.Connect([] { throw std::runtime_error("handler failed"); });
  EXPECT_THROW(sig.Invoke(), std::runtime_error);
  thrower.Disconnect();
  holder.Disconnect();
  int calls = 0;
  sig.Connect([&] { ++calls; });
  sig.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sig.Count(), 1u);
  EXPECT_TRUE(watch.expired()) << "disconnected handlers are kept once an invocation threw";
}

using CoreTest::EngineTest;
TEST_F(EngineTest, ConnectionsOwnedByAComponentGoWithIt) {
  Signal<> sig;
  int calls = 0;
  GameObject* obj = engine->CreateObject("O");
  auto* owner = obj->AddComponent<CoreTest::Recorder>();
  owner->Own(sig.Connect([&] { ++calls; }));
  sig.Invoke();
  Destroy(obj);
  // The frame runs between Destroy and the second Invoke, which must then find no handler.
  engine->Frame();
  sig.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sig.Count(), 0u);
}
