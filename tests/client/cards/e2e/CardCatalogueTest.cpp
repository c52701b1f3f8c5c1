// The card catalogue against the reference server: first use, reuse within a calendar day, a new
// list on another day, failures, and the handlers.
#include <gmock/gmock.h>

#include <string>

#include "client/api/ControllerError.h"
#include "tests/client/cards/e2e/ServerCardsTestSupport.h"

using Corvel::Application::Manager::CardManager;
using Corvel::Application::Manager::PopupManager;
using Platform::LocalDateTime;
// Drives the CardManager singleton through refreshes and judges them by handler runs, the identity
// of the card list and the number of /api/cards requests. The first call of Instance() after a
// reset starts a refresh that completes on a later frame, so tests that need a loaded list call
// Refreshed() first. Whether a further request reaches the server depends on the local clock,
// which the tests set by hand. An answer from the current list runs the handlers inside the call;
// an answer from the server needs frames to be stepped.
const std::string kServerFailure =
    Corvel::Scripts::Controller::Core::ControllerError::DisconnectedServerMessage;

namespace CardsTest {
namespace {

class CardCatalogueTest : public ServerCardsFixture {
 protected:
  int ListCalls() const { return ApiCalls("/api/cards"); }
  int ListCallsAtLeast(int count) { return ApiCallsAtLeast("/api/cards", count); }

  // The catalogue after its first-use refresh has completed.
  CardManager& Refreshed() {
    // Has to be the first use after a reset: that is what starts the refresh. Without one on its
    // way, the wait below would run to its time limit.
    CardManager& catalogue = CardManager::Instance();
    int done = 0;
    auto id = catalogue.AddCardDataUpdateSuccessHandler([&] { ++done; });
    EXPECT_TRUE(StepUntil([&] { return done > 0; }));
    // The handler refers to the local done, so it must not outlive this function; later refreshes
    // would call it.
    catalogue.RemoveCardDataUpdateSuccessHandler(id);
    return catalogue;
  }
};

TEST_F(CardCatalogueTest, IsEmptyUntilTheFirstRefreshThatItsFirstUseStarts) {
  CardManager& catalogue = CardManager::Instance();
  // Before the first refresh completes, the list is an empty object rather than null, and lookups
  // give null instead of waiting.
  EXPECT_TRUE(catalogue.CardList()->empty());
  EXPECT_EQ(catalogue.GetCard("card0001"), nullptr);
  EXPECT_FALSE(catalogue.IsCardUpdated());
  ASSERT_TRUE(StepUntil([&] { return catalogue.IsCardUpdated(); }));
  EXPECT_EQ(ListCallsAtLeast(1), 1);
  ASSERT_EQ(catalogue.CardList()->size(), 12u);
  ASSERT_TRUE(catalogue.GetCard("card0007"));
  EXPECT_EQ(catalogue.GetCard("card0007")->Id(), "card0007");
  // Ids are matched with regard to case.
  EXPECT_EQ(catalogue.GetCard("CARD0007"), nullptr);
  EXPECT_EQ(catalogue.GetCard(""), nullptr);
}

TEST_F(CardCatalogueTest, AHandlerAddedBeforeTheFirstUseRefreshCompletesRunsForEachCompletion) {
  CardManager& catalogue = CardManager::Instance();  // the first refresh is on its way
  int runs = 0;
  catalogue.AddCardDataUpdateSuccessHandler([&] { ++runs; });
  catalogue.CardDataUpdateRequest();  // a second one: nothing is merged
  ASSERT_TRUE(StepUntil([&] { return runs == 2; }));
  // Extra frames give an unwanted third run time to show up.
  Steps(30);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(ListCallsAtLeast(2), 2);
}

TEST_F(CardCatalogueTest, AHandlerAddedTwiceRunsTwiceAndOneThatRemovesItselfRunsOnce) {
  CardManager& catalogue = Refreshed();
  int twice = 0;
  int once = 0;
  auto both = [&] { ++twice; };
  // Each line reads the current callbacks, adds one handler to them and stores the result, so
  // after the second line the same handler is in there twice.
  catalogue.SetCardDataUpdateSuccessCallback(catalogue.CardDataUpdateSuccessCallback() + both);
  catalogue.SetCardDataUpdateSuccessCallback(catalogue.CardDataUpdateSuccessCallback() + both);
  // The id is known only after the add returns, but the handler needs it when it runs. Both share
  // it through this pointer, which the handler captures by value.
  auto self = std::make_shared<CardManager::Callback::HandlerId>();
  *self = catalogue.AddCardDataUpdateSuccessHandler([&, self] {
    ++once;
    CardManager::Instance().RemoveCardDataUpdateSuccessHandler(*self);
  });
  // The list was received just before, so both requests are answered inside the call and no frames
  // are needed. Two entries times two requests give 4 runs.
  catalogue.CardDataUpdateRequest();
  catalogue.CardDataUpdateRequest();
  EXPECT_EQ(twice, 4);
  EXPECT_EQ(once, 1);
}

TEST_F(CardCatalogueTest, AListIsCurrentForTheRestOfItsCalendarDayOnly) {
  struct Case {
    const char* label;
    LocalDateTime later;
    bool asksServer;
  };
  // The list is received on 5 January 2026 at 10:00. Midnight is only about 14 hours later, so age
  // does not decide; the last two rows share the day number, so the month and year have to be
  // compared too.
  const Case cases[] = {
      {"later the same day", LocalDateTime::FromLocal(2026, 1, 5, 23, 59, 0), false},
      {"after midnight", LocalDateTime::FromLocal(2026, 1, 6, 0, 0, 30), true},
      {"the same day of the next month", LocalDateTime::FromLocal(2026, 2, 5, 10, 0, 0), true},
      {"the same date a year later", LocalDateTime::FromLocal(2027, 1, 5, 10, 0, 0), true},
  };
  // The server's count runs on through the rows: 1 after the first, then 3, 5 and 7, as a row that
  // asks again adds two.
  int calls = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CardManager::ResetForTests();
    Platform::LocalClock::Set(LocalDateTime::FromLocal(2026, 1, 5, 10, 0, 0));
    CardManager& catalogue = Refreshed();
    // Holding the pointer keeps the old list alive, so the comparison below can tell a new list
    // object from one that was refilled.
    auto received = catalogue.CardList();
    ++calls;
    ASSERT_EQ(ListCallsAtLeast(calls), calls);

    Platform::LocalClock::Set(c.later);
    int runs = 0;
    catalogue.AddCardDataUpdateSuccessHandler([&] { ++runs; });
    catalogue.CardDataUpdateRequest();
    if (c.asksServer) {
      EXPECT_EQ(runs, 0);  // the answer comes on a later frame
      ASSERT_TRUE(StepUntil([&] { return runs == 1; }));
      ++calls;
      EXPECT_EQ(ListCallsAtLeast(calls), calls);
      EXPECT_NE(catalogue.CardList(), received);
      EXPECT_EQ(catalogue.CardUpdatedAt().Day(), c.later.Day());
    } else {
      EXPECT_EQ(runs, 1);  // at once, inside the call
      Steps(30);
      EXPECT_EQ(ListCalls(), calls);
      EXPECT_EQ(catalogue.CardList(), received);
    }
    // A kept list is never changed by a refresh.
    EXPECT_EQ(received->size(), 12u);
  }
}

TEST_F(CardCatalogueTest, AFailedRefreshShowsTwoPopupsRunsTheErrorHandlersAndKeepsTheList) {
  Platform::LocalClock::Set(LocalDateTime::FromLocal(2026, 3, 1, 12, 0, 0));
  CardManager& catalogue = Refreshed();
  auto kept = catalogue.CardList();

  // On the same day the request would be answered from the list and never reach the server.
  Platform::LocalClock::Set(LocalDateTime::FromLocal(2026, 3, 2, 12, 0, 0));
  Platform::Settings::Set("api_base", server.ApiBase() + "gone/");
  int successes = 0;
  int errors = 0;
  std::size_t popupsAtError = 0;
  catalogue.AddCardDataUpdateSuccessHandler([&] { ++successes; });
  catalogue.AddCardDataUpdateErrorHandler([&] {
    ++errors;
    PopupManager* popups = PopupManager::Instance();
    // Counts the open popup as well as the queued ones, so 2 means that both were handed over
    // before the error handlers ran.
    popupsAtError = popups->QueuedCount() + (popups->IsOpen() ? 1 : 0);
  });
  catalogue.CardDataUpdateRequest();
  ASSERT_TRUE(StepUntil([&] { return errors > 0; }));
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(popupsAtError, 2u);
  // Compares pointers: the catalogue still holds the very same list object.
  EXPECT_EQ(catalogue.CardList(), kept);
  EXPECT_EQ(catalogue.GetCard("card0001"), kept->front());

  // The request layer's popup first, then the message itself.
  PopupManager* popups = PopupManager::Instance();
  ASSERT_TRUE(StepUntil([&] { return popups->IsOpen(); }));
  EXPECT_EQ(popups->Message(), kServerFailure);
  popups->CloseRequest();
  // Waiting for an open popup is not enough, because the first one may still be showing; the
  // message has to differ as well.
  ASSERT_TRUE(StepUntil([&] { return popups->IsOpen() && popups->Message() != kServerFailure; }));
  EXPECT_THAT(popups->Message(), ::testing::StartsWith("HTTP/1.1 404"));

  // No retry on its own; the next request asks again and succeeds.
  Platform::Settings::Set("api_base", server.ApiBase());
  // The clock still says 2 March and the kept list is from 1 March, so this request goes to the
  // server.
  catalogue.CardDataUpdateRequest();
  ASSERT_TRUE(StepUntil([&] { return successes == 1; }));
  EXPECT_NE(catalogue.CardList(), kept);
}

}  // namespace
}  // namespace CardsTest
