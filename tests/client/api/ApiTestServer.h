#pragma once
// The platform's HTTPS test server with one catch-all GET route whose answer each test chooses.
// Every request is recorded as it arrived (raw request target, headers) and with its decoded
// query values, so a test reads exactly what went out. A "stall" answer holds its handler until
// Release() or the server's end: a server that accepted the request and then says nothing.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/platform/net/TestHttpsServer.h"

namespace ApiTest {

struct SeenRequest {
  std::string method;
  std::string target;                         // raw, as on the request line
  std::map<std::string, std::string> params;  // decoded query values
  std::map<std::string, std::string> headers;
};

struct Answer {
  int status = 200;
  std::string body = R"({"status":"OK","message":""})";
  bool stall = false;
};

class ApiTestServer {
 public:
  using Responder = std::function<Answer(const SeenRequest&)>;

  ApiTestServer() {
    https.Routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      SeenRequest seen{req.method, req.target, {}, {}};
      for (const auto& [k, v] : req.params) seen.params[k] = v;
      for (const auto& [k, v] : req.headers) seen.headers[k] = v;
      Answer answer;
      {
        std::lock_guard<std::mutex> lock(mutex);
        seenRequests.push_back(seen);
        answer = responder ? responder(seen) : Answer{};
      }
      if (answer.stall && !https.Hold()) return;
      res.status = answer.status;
      if (answer.status != 204) res.set_content(answer.body, "application/json");
    });
    https.Start();
  }

  void Respond(Responder r) {
    std::lock_guard<std::mutex> lock(mutex);
    responder = std::move(r);
  }
  void Release() { https.Release(); }
  std::vector<SeenRequest> Seen() {
    std::lock_guard<std::mutex> lock(mutex);
    return seenRequests;
  }

  std::string BaseUrl() const { return https.Url("/api/"); }
  const std::string& CaFile() const { return https.CaFile(); }

 private:
  NetTest::TestHttpsServer https;
  std::mutex mutex;
  Responder responder;
  std::vector<SeenRequest> seenRequests;
};

}  // namespace ApiTest
