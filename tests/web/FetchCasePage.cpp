// The page of the browser test of the fetch backend (tests/web/browser-test.mjs): JavaScript starts
// one request with a case's client options and polls until it ends, then reads what the request
// saw as JSON. The client is stepped by the poll, as the frame loop steps it in the app.
#include <emscripten/emscripten.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

namespace {

std::unique_ptr<Platform::HttpClient> client;
std::shared_ptr<Platform::HttpRequest> request;
std::string outcome;

}  // namespace

extern "C" {

// Starts `method` on `url` (with `body` when not empty) from a new client with these limits.
EMSCRIPTEN_KEEPALIVE void corvel_fetch_start(const char* method, const char* url, const char* body,
                                             int connectMs, int stallMs, int maxBodyBytes) {
  request.reset();
  Platform::HttpClientOptions options;
  options.connectTimeout = std::chrono::milliseconds(connectMs);
  options.stallTimeout = std::chrono::milliseconds(stallMs);
  options.maxBodyBytes = static_cast<std::size_t>(maxBodyBytes);
  client = std::make_unique<Platform::HttpClient>(std::move(options));
  request = client->Send(method, url, {{"X-Case", "1"}}, body);
}

// Steps the client; empty while the request runs, then its outcome as JSON.
EMSCRIPTEN_KEEPALIVE const char* corvel_fetch_poll() {
  client->Step();
  if (!request->IsDone()) return "";
  nlohmann::json seen = {
      {"status", request->StatusCode()},
      {"error", request->Error()},
      {"body", request->Text()},
      {"header", request->ResponseHeader("X-Reply").value_or("")},
      {"active", client->ActiveCount()},
  };
  outcome = seen.dump();
  return outcome.c_str();
}

}  // extern "C"

int main() { return 0; }
