// The catalogue's multicast callbacks: order, repetition and handlers that take themselves out.
#include <gmock/gmock.h>

#include <string>

#include "client/cards/MulticastAction.h"

using Corvel::Utility::MulticastAction;

// Checks a callback list that is built with + or Add and called like a function, reading the order
// and number of handler runs from a string or a counter.
TEST(MulticastActionTest, RunsHandlersInOrderAddedAndAHandlerAddedTwiceRunsTwice) {
  std::string trace;
  auto a = [&] { trace += "a"; };
  MulticastAction action;
  action = action + a;
  action = action + [&] { trace += "b"; };
  action = action + a;
  action();
  EXPECT_EQ(trace, "aba");
}

TEST(MulticastActionTest, AHandlerThatRemovesItselfRunsOnceAndTheOthersStill) {
  std::string trace;
  MulticastAction action;
  MulticastAction::HandlerId self = 0;
  // The handler reads self when it runs, by which time Add has stored the id there.
  self = action.Add([&] {
    trace += "once";
    action.Remove(self);
  });
  action.Add([&] { trace += "+"; });
  action();
  action();
  EXPECT_EQ(trace, "once++");
  EXPECT_EQ(action.Count(), 1u);
}

TEST(MulticastActionTest, CopiesShareNothing) {
  int runs = 0;
  MulticastAction original([&] { ++runs; });
  MulticastAction copy = original + [&] { runs += 10; };
  original();
  EXPECT_EQ(runs, 1);
  copy();
  // The copy runs both handlers: 1 + 1 + 10 = 12.
  EXPECT_EQ(runs, 12);
}
