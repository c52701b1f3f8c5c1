// The HTTPS layer holds against slow and abusive clients: caps on headers, URL and body, a
// deadline for a whole request, an idle time-out, and a limit on open connections.
#include <fmt/format.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "RawTlsConnection.h"
#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

std::string Headers(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "X-Extra-" + std::to_string(i) + ": value\r\n";
  return lines;
}

struct RawCase {
  friend void PrintTo(const RawCase& c, std::ostream* os) { *os << c.label; }
  const char* label;
  std::string request;
  int status;
};

class HttpLimitsTest : public ServerFixture {};

class RawRequestTest : public HttpLimitsTest, public testing::WithParamInterface<RawCase> {};

TEST_P(RawRequestTest, AnsweredWithTheExpectedStatus) {
  RawTlsConnection connection(server.Port(), server.CaFile());
  ASSERT_TRUE(connection.Connected());
  // A refused request may be cut off while it is being sent; the answer still arrives.
  connection.Send(GetParam().request);
  EXPECT_EQ(connection.ReadStatus(), GetParam().status);
  // The server still serves everybody else.
  EXPECT_EQ(Api("master").status, 200);
}

const std::string kStart = "GET /api/master HTTP/1.1\r\nHost: 127.0.0.1\r\n";
const std::string kChunkedPost =
    "POST /auth/guest HTTP/1.1\r\nHost: a\r\nContent-Type: "
    "application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n";

// A well-formed sign-in post that the form check refuses (403): it has no valid form token.
const std::string kForm = "access_token=0123456789abcdef0123456789abcdef&csrf=forged";

// `payload` as a complete chunked body in chunks of `chunkBytes`, each size line carrying
// `extension` bytes of extension (none when 0), then `trailer` (header lines) after the last.
std::string ChunkedBody(const std::string& payload, std::size_t chunkBytes, std::size_t extension,
                        const std::string& trailer = {}) {
  std::string ext = extension == 0 ? "" : ";e=" + std::string(extension, 'x');
  std::string body;
  for (std::size_t at = 0; at < payload.size(); at += chunkBytes) {
    std::string piece = payload.substr(at, chunkBytes);
    body += fmt::format("{:x}{}\r\n{}\r\n", piece.size(), ext, piece);
  }
  return body + "0\r\n" + trailer + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawRequestTest,
    testing::Values(
        RawCase{"Plain", kStart + "\r\n", 200},
        RawCase{"NinetyHeaders", kStart + Headers(90) + "\r\n", 200},
        RawCase{"TooManyHeaders", kStart + Headers(101) + "\r\n", 431},
        RawCase{"HeaderBlockTooLarge", kStart + "X-Big: " + std::string(20000, 'a') + "\r\n\r\n",
                431},
        RawCase{"EndlessHeaders", kStart + Headers(3000), 431},
        RawCase{"UrlTooLong",
                "GET /api/master?x=" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: a\r\n\r\n",
                414},
        // Past the header cap the URL is part of a header block too large.
        RawCase{"UrlPastTheHeaderCap",
                "GET /api/master?x=" + std::string(17000, 'a') + " HTTP/1.1\r\nHost: a\r\n\r\n",
                431},
        RawCase{"BodyTooLarge",
                "POST /auth/guest HTTP/1.1\r\nHost: a\r\nContent-Type: "
                "application/x-www-form-urlencoded\r\nContent-Length: 70000\r\n\r\n" +
                    std::string(70000, 'a'),
                413},
        // Extensions and trailers are framing, not body: each must fit beside the
        // header cap, and framing of any kind counts against the request's bytes.
        RawCase{"ChunkedWithinTheLimits",
                kChunkedPost + ChunkedBody(kForm, 8, 10, "X-Trailer: t\r\n"), 403},
        RawCase{"LongChunkExtension", kChunkedPost + ChunkedBody(kForm, 64, 100000), 431},
        RawCase{"LongTrailer",
                kChunkedPost +
                    ChunkedBody(kForm, 64, 0, "X-Trailer: " + std::string(100000, 't') + "\r\n"),
                431},
        RawCase{"EndlessSmallChunks",
                kChunkedPost + ChunkedBody(kForm + "&pad=" + std::string(40000, 'p'), 1, 100), 413},
        RawCase{"NotHttp", "HELLO THERE\r\n\r\n", 400}),
    [](const testing::TestParamInfo<RawCase>& info) { return std::string(info.param.label); });

class ShortLimitsTest : public HttpLimitsTest {
 protected:
  void SetUp() override {}
  void Start(HttpServer::Limits limits) {
    TestServer::Config config;
    config.limits = limits;
    server.Start({}, config);
  }
};

TEST_F(ShortLimitsTest, AHalfSentRequestIsClosedAtItsDeadline) {
  HttpServer::Limits limits;
  limits.requestDeadline = std::chrono::milliseconds(300);
  Start(limits);
  RawTlsConnection slow(server.Port(), server.CaFile());
  ASSERT_TRUE(slow.Connected());
  ASSERT_TRUE(slow.Send(kStart));
  // The server ends the connection without an answer; the read returns when it does.
  EXPECT_EQ(slow.ReadUntilClosed(), "");
}

TEST_F(ShortLimitsTest, AnIdleKeptAliveConnectionIsClosed) {
  HttpServer::Limits limits;
  limits.idleTimeout = std::chrono::milliseconds(300);
  Start(limits);
  RawTlsConnection idle(server.Port(), server.CaFile());
  ASSERT_TRUE(idle.Connected());
  ASSERT_TRUE(idle.Send(kStart + "\r\n"));
  EXPECT_EQ(idle.ReadStatus(), 200);
  EXPECT_EQ(idle.ReadUntilClosed(), "");
}

TEST_F(ShortLimitsTest, BeyondTheConnectionLimitNewConnectionsAreRefusedAtOnce) {
  HttpServer::Limits limits;
  limits.maxConnections = 4;
  Start(limits);
  std::vector<std::unique_ptr<RawTlsConnection>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<RawTlsConnection>(server.Port(), server.CaFile()));
    ASSERT_TRUE(held.back()->Connected());
    // An answered request proves the server has counted this connection.
    ASSERT_TRUE(held.back()->Send(kStart + "\r\n"));
    ASSERT_EQ(held.back()->ReadStatus(), 200);
  }
  RawTlsConnection refused(server.Port(), server.CaFile());
  EXPECT_FALSE(refused.Connected());
}

TEST_F(ShortLimitsTest, OneAddressHoldsOnlyItsShareOfTheConnections) {
  HttpServer::Limits limits;
  limits.maxConnectionsPerAddress = 2;
  Start(limits);
  std::vector<std::unique_ptr<RawTlsConnection>> held;
  for (int i = 0; i < 2; ++i) {
    held.push_back(std::make_unique<RawTlsConnection>(server.Port(), server.CaFile()));
    ASSERT_TRUE(held.back()->Connected());
    ASSERT_TRUE(held.back()->Send(kStart + "\r\n"));
    ASSERT_EQ(held.back()->ReadStatus(), 200);
  }
  RawTlsConnection third(server.Port(), server.CaFile());
  EXPECT_FALSE(third.Connected());
  // Another client is served meanwhile.
  RawTlsConnection other(server.Port(), server.CaFile(), "127.0.0.2");
  ASSERT_TRUE(other.Connected());
  ASSERT_TRUE(other.Send(kStart + "\r\n"));
  EXPECT_EQ(other.ReadStatus(), 200);
  // A slot given back is the address's again, once the server has seen the connection end.
  held.pop_back();
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool again = false;
  while (!again && std::chrono::steady_clock::now() < until) {
    again = RawTlsConnection(server.Port(), server.CaFile()).Connected();
    if (!again) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(again);
}

TEST_F(ShortLimitsTest, AFullTableClosesTheOldestConnectionWithoutAHandshake) {
  HttpServer::Limits limits;
  limits.maxConnections = 4;
  Start(limits);
  // Two clients that finished their handshake, two bare sockets that never start one.
  std::vector<std::unique_ptr<RawTlsConnection>> served;
  for (int i = 0; i < 2; ++i) {
    served.push_back(std::make_unique<RawTlsConnection>(server.Port(), server.CaFile()));
    ASSERT_TRUE(served.back()->Connected());
    ASSERT_TRUE(served.back()->Send(kStart + "\r\n"));
    ASSERT_EQ(served.back()->ReadStatus(), 200);
  }
  RawTlsConnection older(server.Port(), server.CaFile(), "127.0.0.2", false);
  RawTlsConnection newer(server.Port(), server.CaFile(), "127.0.0.2", false);

  RawTlsConnection fifth(server.Port(), server.CaFile());
  ASSERT_TRUE(fifth.Connected());
  ASSERT_TRUE(fifth.Send(kStart + "\r\n"));
  EXPECT_EQ(fifth.ReadStatus(), 200);
  EXPECT_TRUE(older.ClosedByServer());
  RawTlsConnection sixth(server.Port(), server.CaFile());
  ASSERT_TRUE(sixth.Connected());
  EXPECT_TRUE(newer.ClosedByServer());
  // The client ends its handshake before the server has read its last message: an answer shows
  // that the server has ended it too, so the sixth is no longer one to close.
  ASSERT_TRUE(sixth.Send(kStart + "\r\n"));
  EXPECT_EQ(sixth.ReadStatus(), 200);
  // The table is full again with no handshake left to close: a seventh is refused.
  RawTlsConnection seventh(server.Port(), server.CaFile());
  EXPECT_FALSE(seventh.Connected());
  for (auto& connection : served) {
    ASSERT_TRUE(connection->Send(kStart + "\r\n"));
    EXPECT_EQ(connection->ReadStatus(), 200);
  }
}

TEST_F(ShortLimitsTest, SlowConnectionsHoldNoThread) {
  HttpServer::Limits limits;
  limits.networkThreads = 1;
  limits.workerThreads = 1;
  Start(limits);
  // Far more half-sent requests than there are threads: each waits without holding one.
  std::vector<std::unique_ptr<RawTlsConnection>> slow;
  for (int i = 0; i < 64; ++i) {
    slow.push_back(std::make_unique<RawTlsConnection>(server.Port(), server.CaFile()));
    ASSERT_TRUE(slow.back()->Connected());
    ASSERT_TRUE(slow.back()->Send(kStart + "X-Slow: 1\r\n"));
  }
  std::string token = SignInGuest();
  EXPECT_EQ(Api("user?access_token=" + token).status, 200);
  EXPECT_EQ(Api("cards").status, 200);
}

TEST_F(ShortLimitsTest, AnAnswerWaitingForTheDatabaseHoldsNoNetworkThread) {
  HttpServer::Limits limits;
  limits.networkThreads = 1;
  Start(limits);
  std::string seller = SignInGuest();
  std::string holding = Draw(seller, "coin", 1)[0]["id"].get<std::string>();
  auto listed = Api("user/create/market?access_token=" + seller + "&holding_card_id=" + holding +
                    "&price=10");
  ASSERT_EQ(listed.status, 200) << listed.text;
  std::string market = listed.body["data"]["id"].get<std::string>();
  std::string buyer = SignInGuest();

  // The buy stops inside its transaction until the other requests have been answered.
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  server.SetCheckpoint([&entered, released](std::string_view step) {
    if (step != "market buy: paid") return;
    entered.set_value();
    released.wait();
  });
  int bought = 0;
  std::thread buy(
      [&] { bought = Api("user/buy/market/" + market + "?access_token=" + buyer).status; });
  entered.get_future().wait();
  for (const char* path : {"/api/master", "/api/cards"}) {
    auto client = NewClient();
    // A network thread held by the buy would leave these unanswered: the client gives up.
    client->set_connection_timeout(5);
    client->set_read_timeout(5);
    auto result = client->Get(path);
    EXPECT_TRUE(result && result->status == 200) << path;
  }
  release.set_value();
  buy.join();
  server.SetCheckpoint({});
  EXPECT_EQ(bought, 200);
}

}  // namespace
}  // namespace Corvel::Server::Testing
