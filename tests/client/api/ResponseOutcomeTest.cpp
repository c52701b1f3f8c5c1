// What comes back and what the caller then sees: the decoded payload on 200, the failure texts
// for 204, 404, a refused connection, a silent server and an unreadable body, always behind the
// server-failure popup; a failed envelope is still a success; a request whose screen was
// replaced never calls back. A paid draw's failure carries the refusal's status and queues no
// popup of its own.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "client/api/ApiRequester.h"
#include "client/api/ControllerError.h"
#include "client/api/GachaController.h"
#include "client/api/UserController.h"
#include "client/api/records/JsonDecoder.h"
#include "client/api/records/User.h"
#include "client/api/records/UserResponse.h"

namespace ApiTest {
namespace {

using namespace Corvel::Scripts::Controller;
using Corvel::Application::Manager::PopupManager;

// A loopback port with nothing listening on it.
int ClosedPort() {
  // The zeroed port in addr makes bind pick a free one, and getsockname reads back which. The
  // socket is closed without ever listening, so a connection to that port is refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // getsockname reads the buffer's size from here before it writes the address, so it must be set
  // beforehand.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  // The port is stored in network byte order and has to be converted before it is printed into an
  // address.
  return ntohs(addr.sin_port);
}

// What the caller of a wrapper saw, in order.
struct Outcome {
  // One text for each callback, "success:true" or "error:<text> popups:<count>", so the size also
  // shows how many callbacks ran.
  std::vector<std::string> events;
  bool Finished() const { return !events.empty(); }
};

// Adds to the request fixture a login call whose callbacks write to an Outcome. The callbacks hold
// it by reference and run in later frames, so it must outlive the request.
class FailureTest : public RequestLayerTest {
 protected:
  // Calls IsLoginRequest and records each callback with the popups queued at that moment.
  void CallIsLogin(Outcome& out) {
    UserController::IsLoginRequest(
        [this, &out](bool value) {
          out.events.push_back(std::string("success:") + (value ? "true" : "false"));
        },
        [this, &out](const std::string& text) {
          // The popups are counted inside the callback, which is what proves the order: a popup
          // queued afterwards would be recorded here as 0.
          out.events.push_back("error:" + text + " popups:" + std::to_string(PopupCount()));
        });
  }
};

// The expected text is a prefix, so a row can leave out whatever detail follows, such as the
// reason a body could not be read.
struct FailureCase {
  const char* name;
  Answer answer;
  std::string expectedErrorPrefix;
};

class StatusFailureTest : public FailureTest, public ::testing::WithParamInterface<FailureCase> {};

// Checks a whole failure from the server's answer to the user: one error callback, its text, and a
// popup already queued when it ran.
TEST_P(StatusFailureTest, PopupIsQueuedFirstThenTheErrorCallbackGetsTheText) {
  const FailureCase& c = GetParam();
  server->Respond([&](const SeenRequest&) { return c.answer; });
  Outcome out;
  CallIsLogin(out);
  ASSERT_TRUE(StepUntil([&] { return out.Finished(); }));
  // A second callback, or a late success, would arrive in these frames and break the count below.
  engine->RunFrames(3);
  ASSERT_EQ(out.events.size(), 1u) << "exactly one callback, and never the success one";
  // rfind with position 0 looks at the start of the text alone, so this means "starts with": 0 on
  // a match, npos otherwise.
  EXPECT_EQ(out.events[0].rfind("error:" + c.expectedErrorPrefix, 0), 0u) << out.events[0];
  EXPECT_NE(out.events[0].find(" popups:1"), std::string::npos)
      << "the popup is queued before the error callback runs: " << out.events[0];
  // The popup shows one fixed message for every row; the detailed text goes to the callback.
  EXPECT_EQ(PopupManager::Instance()->Message(), Core::ControllerError::DisconnectedServerMessage);
}

// NotJson and WrongMemberType arrive with status 200 and fail in decoding; the second is valid
// JSON with a string where a bool belongs. Stalled is held past the client's 1.5 s stall limit, so
// there is no status and the code is 0. The space that ends a prefix may be the one CallIsLogin
// writes before "popups:"; it keeps "code:0" from matching the start of a longer code.
INSTANTIATE_TEST_SUITE_P(
    Answers, StatusFailureTest,
    ::testing::Values(FailureCase{"NoContent", Answer{204, "", false}, "Response error! code:204 "},
                      FailureCase{"NotFound", Answer{404, "{}", false}, "HTTP/1.1 404 Not Found "},
                      FailureCase{"ServerError", Answer{500, "oops", false},
                                  "HTTP/1.1 500 Internal Server Error "},
                      FailureCase{"NotJson", Answer{200, "<html>busy</html>", false},
                                  "Response error! The server's answer could not be read"},
                      FailureCase{"WrongMemberType",
                                  Answer{200, R"({"status":"OK","data":"yes"})", false},
                                  "Response error! The server's answer could not be read"},
                      FailureCase{"Stalled", Answer{200, "", true}, "Response error! code:0 "}),
    [](const auto& info) { return std::string(info.param.name); });

// Like FailureCase, but compares a number instead of a text, since a paid draw's failure hands
// over the status itself.
struct PaidFailureCase {
  const char* name;
  Answer answer;
  int status;  // what the caller is told: the refusal's status, or 0
};

class PaidDrawFailureTest : public FailureTest,
                            public ::testing::WithParamInterface<PaidFailureCase> {};

// The caller tells a purchase refused for good from an answer that never came; it alone speaks
// to the user, so nothing is queued before it.
TEST_P(PaidDrawFailureTest, TheCallerGetsTheStatusAndNoPopupIsQueued) {
  const PaidFailureCase& c = GetParam();
  server->Respond([&](const SeenRequest&) { return c.answer; });
  std::vector<GachaController::DrawFailure> failures;
  bool succeeded = false;
  GachaController::RequestPaid(
      Corvel::Scripts::Data::Decode<Corvel::Scripts::Data::Entity::User>(R"({"id":"1"})").Value(),
      "rare", 4, "tx-1", "{}", [&](auto) { succeeded = true; },
      [&](const GachaController::DrawFailure& f) { failures.push_back(f); });
  // Waits for either outcome, so an unexpected success fails at once instead of after the 60 s
  // limit.
  ASSERT_TRUE(StepUntil([&] { return !failures.empty() || succeeded; }));
  engine->RunFrames(3);
  EXPECT_FALSE(succeeded);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].status, c.status) << failures[0].text;
  EXPECT_EQ(PopupCount(), 0u);
}

// Refusals keep their own status. An unreadable body counts as 0 although it came with 200, the
// same as no answer at all: neither tells the caller that the draw was refused.
INSTANTIATE_TEST_SUITE_P(
    Answers, PaidDrawFailureTest,
    ::testing::Values(PaidFailureCase{"Forbidden", Answer{403, R"({"status":"NG"})", false}, 403},
                      PaidFailureCase{"Conflict", Answer{409, R"({"status":"NG"})", false}, 409},
                      PaidFailureCase{"TooMany", Answer{429, R"({"status":"NG"})", false}, 429},
                      PaidFailureCase{"ServerError", Answer{503, "busy", false}, 503},
                      PaidFailureCase{"NotJson", Answer{200, "<html>busy</html>", false}, 0},
                      PaidFailureCase{"Stalled", Answer{200, "", true}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FailureTest, RefusedConnectionReportsCodeZero) {
  // Replaces the address SetUp stored, so the request goes to the closed port and the test server
  // is not involved; TearDown clears the setting again.
  Platform::Settings::Set("api_base",
                          "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/api/");
  Outcome out;
  CallIsLogin(out);
  ASSERT_TRUE(StepUntil([&] { return out.Finished(); }));
  ASSERT_EQ(out.events.size(), 1u);
  // The whole text is compared here, so nothing may follow the code.
  EXPECT_EQ(out.events[0], "error:Response error! code:0 popups:1");
}

// The error callback may be null. With no callback to wait for, the queued popup is the sign that
// the request has ended.
TEST_F(FailureTest, WithoutAnErrorCallbackOnlyThePopupIsShown) {
  server->Respond([](const SeenRequest&) { return Answer{404, "", false}; });
  bool succeeded = false;
  UserController::IsLoginRequest([&](bool) { succeeded = true; }, nullptr);
  ASSERT_TRUE(StepUntil([&] { return PopupCount() == 1; }));
  engine->RunFrames(3);
  EXPECT_FALSE(succeeded);
}

// The other tests count popups; this one waits until the manager has actually loaded the popup
// screen and reports itself open.
TEST_F(FailureTest, TheQueuedPopupIsShownOnThePopupScreen) {
  server->Respond([](const SeenRequest&) { return Answer{404, "", false}; });
  Outcome out;
  CallIsLogin(out);
  ASSERT_TRUE(StepUntil([&] { return engine->FindScene("popup") != nullptr; }));
  EXPECT_TRUE(PopupManager::Instance()->IsOpen());
}

TEST_F(RequestLayerTest, SuccessHandsOnTheDecodedPayload) {
  // An unknown member comes first, "data" stands before "status" and the user's own members are
  // out of order, so decoding has to go by name and skip what it does not know.
  server->Respond([](const SeenRequest&) {
    return Answer{200,
                  R"({"extra":[1,2],"data":{"coin":120,"name":"山田 太郎","id":"42",)"
                  R"("google_auth_id":"g"},"status":"OK","message":""})",
                  false};
  });
  std::shared_ptr<Corvel::Scripts::Data::Entity::IUser> user;
  UserController::GetUserRequest([&](auto u) { user = u; },
                                 [](const std::string& e) { ADD_FAILURE() << e; });
  ASSERT_TRUE(StepUntil([&] { return user != nullptr; }));
  EXPECT_EQ(user->Id(), "42");
  EXPECT_EQ(user->Name(), "山田 太郎");
  EXPECT_EQ(user->Coin(), 120);
  EXPECT_TRUE(user->IsGoogleAuth());
  EXPECT_EQ(PopupCount(), 0u);
}

// The answer has no "data", so each wrapper must supply a default: false, a user with empty texts,
// an empty list. The user must not be null, because the callback reads it without a check.
TEST_F(RequestLayerTest, AFailedEnvelopeStillReachesTheSuccessCallbackWithDefaults) {
  server->Respond([](const SeenRequest&) {
    return Answer{200, R"({"status":"NG","message":"token expired"})", false};
  });
  std::vector<std::string> events;
  UserController::IsLoginRequest(
      [&](bool v) { events.push_back(v ? "login:true" : "login:false"); },
      [&](const std::string& e) { events.push_back("error:" + e); });
  UserController::GetUserRequest(
      [&](auto u) { events.push_back("user:" + u->Id() + "|" + u->Name()); },
      [&](const std::string& e) { events.push_back("error:" + e); });
  UserController::GetUserHoldingCard(
      "42", [&](auto list) { events.push_back("holdings:" + std::to_string(list.size())); },
      [&](const std::string& e) { events.push_back("error:" + e); });
  ASSERT_TRUE(StepUntil([&] { return events.size() == 3; }));
  // The three requests are under way together and may finish in any order, so the events are
  // sorted before they are compared.
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"holdings:0", "login:false", "user:|"}));
  EXPECT_EQ(PopupCount(), 0u);
}

TEST_F(RequestLayerTest, ARequestWhoseScreenWasReplacedIsCancelledAndNeverCallsBack) {
  // The stall keeps the transfer open, so the screen is replaced while the request is in progress.
  server->Respond([](const SeenRequest&) { return Answer{200, R"({"data":true})", true}; });
  int callbacks = 0;
  UserController::IsLoginRequest([&](bool) { ++callbacks; },
                                 [&](const std::string&) { ++callbacks; });
  // The server records a request before it stalls, so one entry here means the request has really
  // arrived.
  ASSERT_TRUE(StepUntil([&] { return server->Seen().size() == 1; }));
  EXPECT_EQ(client->ActiveCount(), 1u);

  // Loading the same screen name again still replaces the screen, and with it the runner of its
  // requests.
  engine->LoadScene("home", Platform::LoadSceneMode::Replace);
  engine->RunFrames(2);
  EXPECT_EQ(client->ActiveCount(), 0u) << "the transfer ends with the runner that held it";
  // The handler is let go after the transfer has ended, and the frames that follow would deliver
  // its late answer if anything were still listening.
  server->Release();
  engine->RunFrames(30);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(PopupCount(), 0u);
}

TEST_F(RequestLayerTest, ARequestQueuedButNotStartedBeforeTheReplacementIsNeverSent) {
  int callbacks = 0;
  UserController::IsLoginRequest([&](bool) { ++callbacks; },
                                 [&](const std::string&) { ++callbacks; });
  // No frame runs between the call and this line, so the request is still waiting for its first
  // step and the server must see nothing.
  engine->LoadScene("home", Platform::LoadSceneMode::Replace);
  engine->RunFrames(30);
  EXPECT_EQ(callbacks, 0);
  EXPECT_TRUE(server->Seen().empty());
}

TEST_F(RequestLayerTest, MulticastCallbacksRunInOrderAndAOnceCallbackOnlyOnce) {
  server->Respond([](const SeenRequest&) { return Answer{200, R"({"data":{"id":"7"}})", false}; });
  using Requester = Core::ApiRequester<Corvel::Scripts::Data::Response::UserResponse>;
  std::vector<std::string> order;
  Requester requester("user");
  // Adding to Callback() gives a combined callback that has to be stored back. The second
  // SetCallback extends the first in the same way, so both run, in the order they were added.
  requester.SetCallback(requester.Callback() +
                        [&](const auto& r) { order.push_back("first:" + r.Data()->Id()); });
  requester.SetCallback(requester.Callback() + [&](const auto&) { order.push_back("second"); });
  // This callback belongs to the one request and runs after the two stored ones. The lone "/" adds
  // nothing to the path: "user" followed by "/" goes out as "/api/user".
  requester.GetAsync("/", [&](const auto&) { order.push_back("once"); });
  ASSERT_TRUE(StepUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"first:7", "second", "once"}));
  auto seen = server->Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/api/user") << "trailing slashes are dropped before sending";
}

}  // namespace
}  // namespace ApiTest
