#pragma once
// The card resource fixture with an in-process reference server over loopback HTTPS as the API
// and image host, and an HTTP client that trusts it, stepped by the engine.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"
#include "server/TestServer.h"
#include "tests/client/cards/CardsTestSupport.h"

namespace CardsTest {

class ServerCardsFixture : public CardsFixture {
 protected:
  void SetUp() override { StartWith(Corvel::Server::TestServer::Config{}); }

  void StartWith(const Corvel::Server::TestServer::Config& config) {
    CardsFixture::SetUp();
    server.Start(root / "server", config);
    Platform::Settings::Set("api_base", server.ApiBase());
    Platform::Settings::Set("image_host", server.ImageHost());
    Platform::HttpClientOptions options;
    options.caFile = server.CaFile().string();
    client = std::make_unique<Platform::HttpClient>(options);
    Corvel::Scripts::Controller::Core::ApiHttpClient::Use(client.get());
    engine->AddPump([this] { client->Poll(std::chrono::milliseconds(2)); });
  }

  void TearDown() override {
    CardsFixture::TearDown();
    client.reset();
    server.Stop();
    Platform::Settings::Set("api_base", "");
  }

  std::filesystem::path Pictures() const { return server.DataDir() / "pictures"; }
  std::string Host() const { return server.ImageHost(); }

  // The request targets of the server's access log that name pictures, in the order answered.
  std::vector<std::string> PictureRequests() const {
    std::vector<std::string> out;
    for (const std::string& line : server.LogLines()) {
      auto start = line.find("\"GET ");
      if (start == std::string::npos) continue;
      start += 5;
      auto end = line.find('"', start);
      std::string target = line.substr(start, end - start);
      if (target.rfind("/api/", 0) != 0 && target.rfind("/auth/", 0) != 0) out.push_back(target);
    }
    return out;
  }
  // The server writes an access line just after it has answered, so a client may see the answer
  // first: these step frames until at least `count` lines are there (or the frame bound is hit),
  // then return what the log holds.
  std::vector<std::string> PictureRequestsAtLeast(std::size_t count) {
    StepUntil([&] { return PictureRequests().size() >= count; });
    return PictureRequests();
  }
  int ApiCallsAtLeast(const std::string& target, int count) {
    StepUntil([&] { return ApiCalls(target) >= count; });
    return ApiCalls(target);
  }
  int ApiCalls(const std::string& target) const {
    int n = 0;
    for (const std::string& line : server.LogLines()) {
      if (line.find("\"GET " + target + "\"") != std::string::npos) ++n;
    }
    return n;
  }

  Corvel::Server::TestServer server;
  std::unique_ptr<Platform::HttpClient> client;
};

}  // namespace CardsTest
