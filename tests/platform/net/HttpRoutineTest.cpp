// A routine of the engine that waits for an HTTP request, as the app's request code does: it
// resumes on a later frame once the request is done, and ending the routine (its host object is
// destroyed, as when a screen is replaced) cancels the transfer without anything resuming.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/net/HttpClient.h"
#include "tests/platform/net/TestHttpsServer.h"

namespace {

using namespace std::chrono_literals;
using namespace Platform;

class Host : public Component {};

Routine FetchText(HttpClient* client, std::string url, std::string* text, int* resumed) {
  std::shared_ptr<HttpRequest> request = client->Send("GET", url);
  co_await WaitFor(request);
  ++*resumed;
  *text = request->Text();
}

class HttpRoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Routes().Get("/ok", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello", "text/plain");
    });
    server_.Routes().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      server_.Hold();
      res.set_content("late", "text/plain");
    });
    server_.Start();
    HttpClientOptions options;
    options.caFile = server_.CaFile();
    client_ = std::make_unique<HttpClient>(options);
  }
  void TearDown() override {
    engine_.reset();
    client_.reset();
  }

  // A frame as the app runs it: the client steps once, then the engine's frame. The bounded
  // wait for sockets stands in for the time a real frame takes.
  void Frame() {
    client_->Poll(20ms);
    engine_->Frame();
  }

  NetTest::TestHttpsServer server_;
  std::unique_ptr<Engine> engine_ = std::make_unique<Engine>();
  std::unique_ptr<HttpClient> client_;
};

TEST_F(HttpRoutineTest, RoutineResumesOnceTheRequestIsDone) {
  auto* host = engine_->CreateObject("Host")->AddComponent<Host>();
  std::string text;
  int resumed = 0;
  host->StartRoutine(FetchText(client_.get(), server_.Url("/ok"), &text, &resumed));
  EXPECT_EQ(resumed, 0);  // never inside the call that started it
  for (int i = 0; i < 1500 && resumed == 0; ++i) Frame();
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(text, "hello");
  EXPECT_EQ(client_->ActiveCount(), 0u);
}

TEST_F(HttpRoutineTest, DestroyingTheHostCancelsTheRequestAndNothingResumes) {
  GameObject* object = engine_->CreateObject("Host");
  auto* host = object->AddComponent<Host>();
  std::string text;
  int resumed = 0;
  host->StartRoutine(FetchText(client_.get(), server_.Url("/stall"), &text, &resumed));
  for (int i = 0; i < 1500 && server_.Received().empty(); ++i) Frame();
  ASSERT_EQ(server_.Received().size(), 1u);
  EXPECT_EQ(client_->ActiveCount(), 1u);

  Destroy(object);
  Frame();
  EXPECT_EQ(client_->ActiveCount(), 0u);
  server_.Release();  // the server answers now; nobody is there to hear it
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(resumed, 0);
  EXPECT_EQ(engine_->RunningRoutineCount(), 0u);
}

}  // namespace
