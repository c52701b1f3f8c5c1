// The HTTP client against a real HTTPS server on loopback: what goes out on the wire, what comes
// back, the bounded waits, cancellation, connection reuse and certificate checks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "tests/platform/net/TestHttpsServer.h"

namespace {

using namespace std::chrono_literals;
using Platform::HttpClient;
using Platform::HttpClientOptions;
using Platform::HttpHeaders;
using Platform::HttpRequest;

// Steps the client until `done()` holds. Each round waits at most 20 ms for socket activity, so
// the bound of rounds only matters when something is broken (then the test fails, not hangs).
template <class Predicate>
bool PollUntil(HttpClient& client, Predicate done, int rounds = 1500) {
  // The condition is tested before each poll, so one that already holds returns without waiting.
  // 1,500 rounds of 20 ms bound the wait at about 30 s.
  for (int i = 0; i < rounds; ++i) {
    if (done()) return true;
    client.Poll(20ms);
  }
  // The last poll may be the one that fulfils the condition, so it is tested once more.
  return done();
}

bool Finish(HttpClient& client, const std::shared_ptr<HttpRequest>& request) {
  return PollUntil(client, [&] { return request->IsDone(); });
}

// A time source the test moves by hand, for the stall time-out.
struct ManualClock {
  // The time sits behind a shared pointer because the client gets its source before the test moves
  // the clock; each source reads the same value that Advance changes.
  std::shared_ptr<std::chrono::steady_clock::time_point> now =
      std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  std::function<std::chrono::steady_clock::time_point()> Source() const {
    // Captures the pointer by value, so the source does not depend on the ManualClock object
    // staying alive.
    return [now = now] { return *now; };
  }
  void Advance(std::chrono::milliseconds by) { *now += by; }
};

// A TCP port on 127.0.0.1 that is bound but not listening: connecting to it is refused. Held
// open so nothing else takes the port during the test.
class RefusingPort {
 public:
  // The address is left with port 0, which lets the kernel pick a free port; getsockname then
  // reads back which one it chose.
  RefusingPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { close(fd_); }
  int Port() const { return port_; }
  // After this the kernel accepts connections for the port although no code calls accept, which
  // gives a peer that connects and then stays silent.
  void Listen() { listen(fd_, 4); }

 private:
  int fd_;
  int port_ = 0;
};

// Gives each test its own HTTPS server with routes that answer, fail, redirect, stall or stream.
// Routes are registered before the server starts. Those that call Hold wait until the test calls
// Release, so a test decides how far a response has got when it looks at the request.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& routes = server_.Routes();
    routes.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello", "text/plain");
    });
    routes.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
      std::string all;
      // Each byte value once, in order, including the zero byte that would cut short a body
      // treated as a C string.
      for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
      res.set_content(all, "application/octet-stream");
    });
    routes.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such thing", "text/plain");
    });
    routes.Get("/broken",
               [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    routes.Get("/moved",
               [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
    // Redirects to plain HTTP on the same port. The port is read when the request arrives, not
    // while the routes are being set up.
    routes.Get("/downgrade", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("http://127.0.0.1:" + std::to_string(server_.Port()) + "/ok");
    });
    auto echo = [](const httplib::Request&, httplib::Response& res) {
      res.set_content("echo", "text/plain");
    };
    routes.Get(R"(/api/.*)", echo);
    routes.Post("/form", echo);
    routes.Get("/large", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'x'), "text/plain");
    });
    routes.Get("/large-chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        // The offset counts the bytes sent so far: ten chunks of 500 reach 5,000, and the eleventh
        // call ends the body. Being chunked, the response announces no length.
        if (offset >= 5000) {
          sink.done();
          return true;
        }
        return sink.write(std::string(500, 'x').data(), 500);
      });
    });
    routes.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      server_.Hold();
      res.set_content("late", "text/plain");
    });
    // 1000 bytes announced; the second half waits for a release.
    routes.Get("/half", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "text/plain",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 // The first call, at offset 0, sends 500 bytes at once. The
                                 // second, at offset 500, waits, and returning false gives the
                                 // response up half sent.
                                 if (offset > 0 && !server_.Hold()) return false;
                                 return sink.write(std::string(500, 'h').data(), 500);
                               });
    });
    // Chunked, so of unknown length: "a", then "b" after a release, then the end after another.
    routes.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain",
                                       [this](size_t offset, httplib::DataSink& sink) {
                                         // The offset works as the state: 0 sends "a", 1 waits and
                                         // sends "b", 2 waits and ends the body. A test therefore
                                         // needs two releases to finish it.
                                         if (offset == 0) return sink.write("a", 1);
                                         if (!server_.Hold()) return false;
                                         if (offset == 1) return sink.write("b", 1);
                                         sink.done();
                                         return true;
                                       });
    });
    // One byte every 100 ms, 60 in all: 10 bytes/s, and never 100 ms without data.
    routes.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain",
                                       [this](size_t offset, httplib::DataSink& sink) {
                                         if (offset >= 60) {
                                           sink.done();
                                           return true;
                                         }
                                         // The first byte goes out without a pause. A false result
                                         // from Pause abandons the response.
                                         if (offset > 0 && !server_.Pause(100ms)) return false;
                                         return sink.write("t", 1);
                                       });
    });
    // Sends one chunk, waits for a release, then writes until the connection is gone and reports
    // whether it went (true) or all the data could be written (false).
    routes.Get("/stream", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain",
                                       [this](size_t offset, httplib::DataSink& sink) {
                                         if (offset == 0) return sink.write("first", 5);
                                         if (!server_.Hold()) return false;
                                         // 4,096 chunks of 16 KiB are 64 MiB, far more than socket
                                         // buffers usually hold, so the loop cannot run to its end
                                         // unless the other side reads or a write fails.
                                         std::string chunk(16 * 1024, 's');
                                         for (int i = 0; i < 4096; ++i) {
                                           if (!sink.write(chunk.data(), chunk.size())) {
                                             // A promise takes one value only, so a test may
                                             // request this route once; a second run to this point
                                             // would throw.
                                             streamClosed_.set_value(true);
                                             return false;
                                           }
                                         }
                                         streamClosed_.set_value(false);
                                         sink.done();
                                         return true;
                                       });
    });
    server_.Start();
  }

  // Options with the fixture server's CA added. Tests that need other limits change fields of the
  // returned copy before they make their client.
  HttpClientOptions Trusting() const {
    HttpClientOptions options;
    options.caFile = server_.CaFile();
    return options;
  }

  NetTest::TestHttpsServer server_;
  std::promise<bool> streamClosed_;
};

// --- What goes out ---

struct OutgoingCase {
  const char* name;
  std::string method;
  std::string target;
  std::string body;
};

TEST_F(HttpClientTest, SendsRequestLineHeadersAndBodyAsGiven) {
  const std::vector<OutgoingCase> cases = {
      // Reserved characters and Japanese text, already percent-encoded by the caller, must not be
      // decoded or re-encoded on the way.
      {"encoded query", "GET",
       "/api/user?access_token=a%26b%23c%3Fd%2Fe&name=%E6%97%A5%E6%9C%AC%20x", ""},
      {"path without trailing slash", "GET", "/api/user/u-1.2_3~/holding_cards", ""},
      {"no slash before the query", "GET", "/api/timeline?access_token=t", ""},
      {"form post", "POST", "/form", "name=%E5%90%8D&message=a%26b"},
  };
  HttpClient client(Trusting());
  for (const OutgoingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpHeaders headers = {{"App-Version", "1.0.0"}, {"Api-Version", "29151"}};
    auto request = client.Send(c.method, server_.Url(c.target), headers, c.body);
    // Must have finished before the checks below: the last entry in the server's list is this
    // case's request only once it has arrived.
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->StatusCode(), 200) << request->Error();
    EXPECT_EQ(request->Text(), "echo");

    const NetTest::ReceivedRequest seen = server_.Received().back();
    EXPECT_EQ(seen.method, c.method);
    // Compares the target as it stood on the request line, so a "%26" turned into "&", or a slash
    // added before the "?", would show.
    EXPECT_EQ(seen.target, c.target);
    EXPECT_EQ(seen.version, "HTTP/1.1");
    EXPECT_EQ(seen.Header("App-Version"), "1.0.0");
    EXPECT_EQ(seen.Header("Api-Version"), "29151");
    EXPECT_EQ(seen.body, c.body);
  }
}

TEST_F(HttpClientTest, SendsOnlyTheHeadersItIsGiven) {
  HttpClient client(Trusting());
  // Neither headers nor a body are passed, so a version header seen by the server could only have
  // come from the client itself.
  auto request = client.Send("GET", server_.Url("/api/master"));
  ASSERT_TRUE(Finish(client, request));
  const NetTest::ReceivedRequest seen = server_.Received().back();
  EXPECT_FALSE(seen.HasHeader("App-Version"));
  EXPECT_FALSE(seen.HasHeader("Api-Version"));
}

// --- What comes back ---

struct OutcomeCase {
  // One route with what the finished request should report. For 404 and 500 the error is the
  // status line, and a body is kept beside it; "/moved" reports the response at the end of the
  // redirect.
  std::string path;
  int status;
  std::string error;
  std::string text;
};

TEST_F(HttpClientTest, ReportsStatusErrorTextAndBody) {
  const std::vector<OutcomeCase> cases = {
      {"/ok", 200, "", "hello"},
      {"/empty", 204, "", ""},
      {"/missing", 404, "HTTP/1.1 404 Not Found", "no such thing"},
      {"/broken", 500, "HTTP/1.1 500 Internal Server Error", ""},
      {"/moved", 200, "", "hello"},
  };
  HttpClient client(Trusting());
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = client.Send("GET", server_.Url(c.path));
    // Send returns before the exchange is over, even on loopback; the result only comes through
    // the polling below.
    EXPECT_FALSE(request->IsDone());
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->StatusCode(), c.status);
    EXPECT_EQ(request->Error(), c.error);
    EXPECT_EQ(request->Text(), c.text);
    // Also 1 for the 204 and the empty 500, where no body bytes arrive to be measured.
    EXPECT_EQ(request->Progress(), 1.0f);
  }
  EXPECT_EQ(client.ActiveCount(), 0u);
}

TEST_F(HttpClientTest, KeepsBinaryBodiesAndResponseHeaders) {
  HttpClient client(Trusting());
  auto request = client.Send("GET", server_.Url("/bytes"));
  ASSERT_TRUE(Finish(client, request));
  // An assert, because the loop below indexes 256 bytes.
  ASSERT_EQ(request->Bytes().size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(request->Bytes()[i], i);
  // Header names match whatever their case: this one is asked for in lower case and the next in
  // mixed case.
  EXPECT_EQ(request->ResponseHeader("content-type"), "application/octet-stream");
  EXPECT_EQ(request->ResponseHeader("Content-Length"), "256");
  // An absent header gives no value, which a caller can tell from a header that is present but
  // empty.
  EXPECT_EQ(request->ResponseHeader("X-Not-There"), std::nullopt);
  EXPECT_EQ(request->StatusLine(), "HTTP/1.1 200 OK");
}

TEST_F(HttpClientTest, RefusedConnectionGivesLibcurlsMessage) {
  RefusingPort port;
  HttpClient client(Trusting());
  auto request = client.Send("GET", "https://127.0.0.1:" + std::to_string(port.Port()) + "/ok");
  ASSERT_TRUE(Finish(client, request));
  EXPECT_EQ(request->StatusCode(), 0);
  // A reverse search limited to position 0 finds only a prefix, so the result 0 means that the
  // message starts with this text. The rest is checked apart, because the message may carry a
  // measured time in between.
  EXPECT_EQ(request->Error().rfind(
                "Failed to connect to 127.0.0.1 port " + std::to_string(port.Port()), 0),
            0u)
      << request->Error();
  EXPECT_NE(request->Error().find("Couldn't connect to server"), std::string::npos);
}

TEST_F(HttpClientTest, ServerThatNeverShakesHandsHitsTheConnectTimeOut) {
  RefusingPort port;
  port.Listen();  // the kernel completes TCP handshakes; nobody ever speaks TLS
  HttpClientOptions options = Trusting();
  // Shortened so that the test takes a fraction of a second. TCP connects at once here, so the
  // limit has to cover the TLS handshake as well.
  options.connectTimeout = 200ms;
  HttpClient client(options);
  auto request = client.Send("GET", "https://127.0.0.1:" + std::to_string(port.Port()) + "/ok");
  ASSERT_TRUE(Finish(client, request));
  EXPECT_EQ(request->StatusCode(), 0);
  // Accepts two wordings, since the text depends on which stage notices that time ran out.
  EXPECT_THAT(request->Error(),
              testing::AnyOf(testing::HasSubstr("timeout"), testing::HasSubstr("timed out")));
}

// --- Bounded waiting ---

TEST_F(HttpClientTest, SilentServerEndsWithTheStallTimeOut) {
  ManualClock clock;
  HttpClientOptions options = Trusting();
  options.stallTimeout = 5000ms;
  options.clock = clock.Source();
  HttpClient client(options);
  auto request = client.Send("GET", server_.Url("/stall"));
  // Waits until the server has the request, so that the silence being measured is the server's.
  // Real time spent here does not count, because the manual clock stands still.
  ASSERT_TRUE(PollUntil(client, [&] { return server_.Received().size() == 1; }));

  clock.Advance(4999ms);
  client.Step();
  EXPECT_FALSE(request->IsDone());
  // Brings the silence to exactly 5,000 ms: 4,999 must not end the request and 5,000 must.
  clock.Advance(1ms);
  client.Step();
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->StatusCode(), 0);
  EXPECT_EQ(request->Error(), "Operation timed out: no data from the server for 5000 ms");
  EXPECT_EQ(client.ActiveCount(), 0u);
}

TEST_F(HttpClientTest, EachArrivingByteRestartsTheStallClock) {
  ManualClock clock;
  HttpClientOptions options = Trusting();
  options.stallTimeout = 5000ms;
  options.clock = clock.Source();
  HttpClient client(options);
  auto request = client.Send("GET", server_.Url("/drip"));
  // The first byte has to be in before the clock moves, or the advance below would count against
  // the wrong moment.
  ASSERT_TRUE(PollUntil(client, [&] { return request->Text() == "a"; }));
  EXPECT_EQ(request->Progress(), 0.0f);  // chunked: no length to measure against

  clock.Advance(4000ms);
  // Lets "b" arrive at 4,000 ms, inside the limit of 5,000. The deadline then moves to 9,000, so
  // the request outlives the 8,000 reached below.
  server_.Release();
  ASSERT_TRUE(PollUntil(client, [&] { return request->Text() == "ab"; }));
  clock.Advance(4000ms);  // 8 s since the request, 4 s since the last byte
  client.Step();
  EXPECT_FALSE(request->IsDone());

  // The second release lets the route end its body; until then the client cannot know that "ab" is
  // complete.
  server_.Release();
  ASSERT_TRUE(Finish(client, request));
  EXPECT_EQ(request->Error(), "");
  EXPECT_EQ(request->Text(), "ab");
}

TEST_F(HttpClientTest, ATrickleBelowTheLowSpeedLimitEndsTheRequest) {
  // Every byte restarts the stall time-out; only the low-speed limit ends this. Made small here,
  // it still takes a second of the real clock, which libcurl measures it on.
  HttpClientOptions options = Trusting();
  // The route sends about 10 bytes a second for roughly 6 s, well under 100 and long enough for a
  // one-second window to notice.
  options.lowSpeedLimit = 100;
  options.lowSpeedTime = 1s;
  HttpClient client(options);
  auto request = client.Send("GET", server_.Url("/trickle"));
  ASSERT_TRUE(Finish(client, request));
  EXPECT_EQ(request->StatusCode(), 0);
  EXPECT_EQ(request->Error(),
            "Operation too slow. Less than 100 bytes/sec transferred the last 1 seconds");
  // Bytes had already arrived, but a request that fails this way does not present them as its
  // text.
  EXPECT_TRUE(request->Text().empty());
  EXPECT_EQ(client.ActiveCount(), 0u);
}

// A route with a 5,000-byte body, the cap set on the client, and whether the body should come
// through whole.
struct CapCase {
  std::string path;
  std::size_t cap;
  bool fits;
};

TEST_F(HttpClientTest, BodyOverTheCapEndsTheRequest) {
  const std::vector<CapCase> cases = {
      {"/large", 1000, false},          // refused on the announced length
      {"/large-chunked", 1000, false},  // refused on the bytes received, no length announced
      {"/large", 5000, true},           // exactly the cap is fine
      {"/large-chunked", 5000, true},
  };
  for (const CapCase& c : cases) {
    SCOPED_TRACE(c.path + " cap " + std::to_string(c.cap));
    HttpClientOptions options = Trusting();
    options.maxBodyBytes = c.cap;
    // A client for each case, because the cap is part of the options it is built with.
    HttpClient client(options);
    auto request = client.Send("GET", server_.Url(c.path));
    ASSERT_TRUE(Finish(client, request));
    if (c.fits) {
      EXPECT_EQ(request->Error(), "");
      EXPECT_EQ(request->Text().size(), 5000u);
    } else {
      EXPECT_EQ(request->Error(), "response body exceeds " + std::to_string(c.cap) + " bytes");
      // The server did answer 200, yet a refused body reports status 0 like the other failures of
      // a transfer, so callers do not mistake it for a success.
      EXPECT_EQ(request->StatusCode(), 0);
      EXPECT_TRUE(request->Text().empty());
    }
  }
}

TEST_F(HttpClientTest, ProgressFollowsTheAnnouncedLength) {
  HttpClient client(Trusting());
  auto request = client.Send("GET", server_.Url("/half"));
  EXPECT_EQ(request->Progress(), 0.0f);
  ASSERT_TRUE(PollUntil(client, [&] { return request->Text().size() == 500; }));
  // 500 of the 1,000 announced bytes gives one half.
  EXPECT_FLOAT_EQ(request->Progress(), 0.5f);
  // The route is still waiting for its release, so the half seen above is a steady state and not a
  // lucky moment.
  EXPECT_FALSE(request->IsDone());
  server_.Release();
  ASSERT_TRUE(Finish(client, request));
  EXPECT_EQ(request->Progress(), 1.0f);
  EXPECT_EQ(request->Text(), std::string(500, 'h') + std::string(500, 'h'));
}

// --- Cancellation and lifetime ---

TEST_F(HttpClientTest, DroppingTheRequestStopsTheTransferAndClosesTheConnection) {
  HttpClient client(Trusting());
  // Taken before the request is sent, so the test already holds its end when the route reports.
  std::future<bool> closed = streamClosed_.get_future();
  auto request = client.Send("GET", server_.Url("/stream"));
  // Seeing the first chunk proves that the transfer is under way, and so that a live connection is
  // being dropped.
  ASSERT_TRUE(PollUntil(client, [&] { return request->Text() == "first"; }));
  EXPECT_EQ(client.ActiveCount(), 1u);

  // The test holds the last owning pointer, so this cancels the transfer. The count falls at once,
  // with no poll in between.
  request.reset();
  EXPECT_EQ(client.ActiveCount(), 0u);
  // Released only after the drop, so that the route writes into a connection the client has
  // already given up.
  server_.Release();
  // Without the close the server's writes would block far past this bound.
  ASSERT_EQ(closed.wait_for(30s), std::future_status::ready);
  // True means that a write failed on the server's side: the connection really was closed, not
  // just ignored by the client.
  EXPECT_TRUE(closed.get());

  // The client goes on serving others.
  auto next = client.Send("GET", server_.Url("/ok"));
  ASSERT_TRUE(Finish(client, next));
  EXPECT_EQ(next->Text(), "hello");
}

TEST_F(HttpClientTest, ClientShutdownEndsUnfinishedRequests) {
  // Held by pointer so that the client can be destroyed while the request object lives on.
  auto client = std::make_unique<HttpClient>(Trusting());
  auto request = client->Send("GET", server_.Url("/stall"));
  ASSERT_TRUE(PollUntil(*client, [&] { return server_.Received().size() == 1; }));
  client.reset();
  // The destructor finishes the request itself, so code that still holds it does not wait for an
  // answer that cannot come.
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->StatusCode(), 0);
  EXPECT_EQ(request->Error(), "the HTTP client was shut down before the request finished");
}

TEST_F(HttpClientTest, SequentialRequestsReuseOneConnection) {
  HttpClient client(Trusting());
  for (int i = 0; i < 3; ++i) {
    auto request = client.Send("GET", server_.Url("/ok"));
    // Each request ends before the next is sent, which leaves its connection idle and free to be
    // used again.
    ASSERT_TRUE(Finish(client, request));
    ASSERT_EQ(request->StatusCode(), 200);
  }
  const auto seen = server_.Received();
  ASSERT_EQ(seen.size(), 3u);
  // The remote port is the client's end of the connection: the same number across requests means
  // that the same connection carried them.
  EXPECT_EQ(seen[1].remotePort, seen[0].remotePort);
  EXPECT_EQ(seen[2].remotePort, seen[0].remotePort);
}

TEST_F(HttpClientTest, SeveralRequestsInFlightAllFinish) {
  HttpClient client(Trusting());
  std::vector<std::shared_ptr<HttpRequest>> requests;
  for (const char* path : {"/ok", "/missing", "/bytes", "/empty"}) {
    requests.push_back(client.Send("GET", server_.Url(path)));
  }
  // Each request counts as active from Send on, before the first poll.
  EXPECT_EQ(client.ActiveCount(), 4u);
  // Waits on the count instead of on single requests, because they may finish in any order.
  ASSERT_TRUE(PollUntil(client, [&] { return client.ActiveCount() == 0; }));
  EXPECT_EQ(requests[0]->Text(), "hello");
  EXPECT_EQ(requests[1]->StatusCode(), 404);
  EXPECT_EQ(requests[2]->Bytes().size(), 256u);
  EXPECT_EQ(requests[3]->StatusCode(), 204);
}

TEST_F(HttpClientTest, TheSequenceSendsOneAtATimeInOrderEachInTheStepThatSeesTheOneBeforeEnd) {
  HttpClient client(Trusting());
  auto first = client.SendInSequence("GET", server_.Url("/stall"));
  auto dropped = client.SendInSequence("GET", server_.Url("/missing"));
  auto third = client.SendInSequence("GET", server_.Url("/ok"));
  auto fourth = client.SendInSequence("GET", server_.Url("/bytes"));
  ASSERT_TRUE(PollUntil(client, [&] { return server_.Received().size() == 1; }));
  // Gives a wrongly early second request several chances to reach the server before the counts are
  // checked.
  for (int i = 0; i < 5; ++i) client.Poll(5ms);
  EXPECT_EQ(server_.Received().size(), 1u);
  // Requests still waiting in the sequence are not counted as active; only the stalled first one
  // is.
  EXPECT_EQ(client.ActiveCount(), 1u);

  dropped.reset();  // never sent
  server_.Release();
  ASSERT_TRUE(Finish(client, first));
  EXPECT_EQ(first->Text(), "late");
  // Sent in the step that ended the first, so it is under way but cannot have its answer yet.
  EXPECT_FALSE(third->IsDone());
  EXPECT_EQ(client.ActiveCount(), 1u);  // the next one already handed over in that same step
  // Finishing the fourth is enough to read the third as well, because the sequence sends one only
  // after the one before has ended.
  ASSERT_TRUE(Finish(client, fourth));
  EXPECT_EQ(third->Text(), "hello");
  EXPECT_EQ(fourth->Bytes().size(), 256u);
  const auto seen = server_.Received();
  // Three for four calls: the dropped request never reached the server, and the order of the
  // others is kept.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].target, "/stall");
  EXPECT_EQ(seen[1].target, "/ok");
  EXPECT_EQ(seen[2].target, "/bytes");
}

// --- Certificates and schemes ---

TEST_F(HttpClientTest, UntrustedCertificateIsRefused) {
  HttpClient client;  // system CAs only
  auto request = client.Send("GET", server_.Url("/ok"));
  ASSERT_TRUE(Finish(client, request));
  EXPECT_EQ(request->StatusCode(), 0);
  EXPECT_THAT(request->Error(), testing::HasSubstr("SSL certificate problem"));
  // The handshake fails before a request is written, so no path or header leaves the client.
  EXPECT_TRUE(server_.Received().empty());
}

TEST_F(HttpClientTest, HostNameMustMatchTheCertificate) {
  // A certificate issued for another name. Its CA is trusted below, so only the name check is left
  // to refuse the connection.
  NetTest::TestHttpsServer elsewhere({"elsewhere.invalid"}, {});
  elsewhere.Routes().Get("/ok", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("hello", "text/plain");
  });
  elsewhere.Start();
  HttpClientOptions options;
  options.caFile = elsewhere.CaFile();
  HttpClient client(options);
  auto request = client.Send("GET", elsewhere.Url("/ok"));
  ASSERT_TRUE(Finish(client, request));
  EXPECT_EQ(request->StatusCode(), 0);
  EXPECT_THAT(request->Error(),
              testing::HasSubstr("no alternative certificate subject name matches target host "
                                 "name '127.0.0.1'"));
  EXPECT_TRUE(elsewhere.Received().empty());
}

TEST_F(HttpClientTest, NameInTheCertificateIsAccepted) {
  HttpClient client(Trusting());
  // Reaches the fixture's server by name, where the other tests go by the address 127.0.0.1.
  auto request = client.Send("GET", "https://localhost:" + std::to_string(server_.Port()) + "/ok");
  ASSERT_TRUE(Finish(client, request));
  EXPECT_EQ(request->StatusCode(), 200) << request->Error();
}

TEST_F(HttpClientTest, PlainHttpIsNeverSpoken) {
  HttpClient client(Trusting());
  // The port is the right one and something is listening there, so the failure comes from the
  // scheme and not from the connection.
  auto request = client.Send("GET", "http://127.0.0.1:" + std::to_string(server_.Port()) + "/ok");
  ASSERT_TRUE(Finish(client, request));
  EXPECT_EQ(request->StatusCode(), 0);
  EXPECT_THAT(request->Error(), testing::HasSubstr("Protocol \"http\" not supported"));
  EXPECT_TRUE(server_.Received().empty());

  // Nor after a redirect that tries to leave HTTPS.
  auto redirected = client.Send("GET", server_.Url("/downgrade"));
  ASSERT_TRUE(Finish(client, redirected));
  EXPECT_EQ(redirected->StatusCode(), 0);
  EXPECT_THAT(redirected->Error(), testing::HasSubstr("Protocol \"http\" not supported"));
  // The one request is "/downgrade" itself; the redirect to "/ok" was not followed.
  EXPECT_EQ(server_.Received().size(), 1u);
}

TEST_F(HttpClientTest, ExtraCaFileAddsToTheSystemBundleInsteadOfReplacingIt) {
  NetTest::TestHttpsServer other;
  other.Routes().Get("/ok", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("other", "text/plain");
  });
  other.Start();
  struct Case {
    const char* name;
    bool withExtra;
    int otherStatus;
  };
  // The fixture's server stands for a public host (its CA as the system bundle), `other` for a
  // host trusted only through the extra file.
  for (const Case& c : {Case{"system only", false, 0}, Case{"system and extra", true, 200}}) {
    SCOPED_TRACE(c.name);
    HttpClientOptions options;
    // Takes the place of the machine's own bundle, so the result does not depend on which CAs are
    // installed.
    options.systemCaFile = server_.CaFile();
    if (c.withExtra) options.caFile = other.CaFile();
    HttpClient client(options);
    auto publicHost = client.Send("GET", server_.Url("/ok"));
    auto privateHost = client.Send("GET", other.Url("/ok"));
    ASSERT_TRUE(PollUntil(client, [&] { return client.ActiveCount() == 0; }));
    // Expected in both rows: the extra file must not push out the bundle that vouches for this
    // host.
    EXPECT_EQ(publicHost->StatusCode(), 200) << publicHost->Error();
    EXPECT_EQ(privateHost->StatusCode(), c.otherStatus) << privateHost->Error();
  }
}

TEST(HttpDefaultClientTest, TakesTheCaFileSettingAtFirstUse) {
  // The default client lives for the whole process, so the setting is the same on every run of
  // this test; a path that does not exist shows in each request that it was taken.
  const std::string caFile = "/nonexistent/corvel-default-ca.pem";
  // Has to happen before the first call of Default in the process, since the setting is read only
  // then.
  Platform::Settings::Set("ca_file", caFile);
  HttpClient& client = HttpClient::Default();
  // Cleared so that the setting does not reach later tests. The client made above keeps the path,
  // as the check on its options shows.
  Platform::Settings::Clear();
  EXPECT_EQ(&client, &HttpClient::Default());
  EXPECT_EQ(client.Options().caFile, caFile);
  auto request = client.Send("GET", "https://127.0.0.1:9/ok");
  // Done as soon as Send returns, without a poll, so the outcome does not depend on anything
  // answering at that port.
  ASSERT_TRUE(request->IsDone());
  EXPECT_THAT(request->Error(), testing::HasSubstr(caFile));
}

TEST_F(HttpClientTest, UnusableCaFileFailsEveryRequestWithTheReason) {
  const std::string notPem = (server_.Directory() / "not-pem.txt").string();
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // client opens the file.
  std::ofstream(notPem) << "just text";
  struct Case {
    std::string file;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/nonexistent/ca.pem", "cannot read the CA file \"/nonexistent/ca.pem\""},
      {notPem, "holds no PEM certificate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    HttpClientOptions options;
    options.caFile = c.file;
    HttpClient client(options);
    auto request = client.Send("GET", server_.Url("/ok"));
    // The reason is known when the client is built, so Send hands back a finished request and no
    // polling is needed.
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_NE(request->Error().find(c.expected), std::string::npos) << request->Error();
    // The message also names the command-line option, which tells the reader where the bad path
    // can be changed.
    EXPECT_NE(request->Error().find("--ca-file"), std::string::npos);
  }
}

}  // namespace
