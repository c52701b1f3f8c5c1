// The page of the browser test of the fetch backend (tests/web/fetch-test.mjs): JavaScript starts
// one request with a case's client options, or a sequence of two, and polls until they end, then
// reads what the requests saw as JSON. The client is stepped by the poll, as the frame loop steps
// it in the app.
#include <emscripten/emscripten.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

namespace {

std::unique_ptr<Platform::HttpClient> client;
std::vector<std::shared_ptr<Platform::HttpRequest>> requests;
std::string outcome;

}  // namespace

extern "C" {

// Starts `method` on `url` (with `body` when not empty) from a new client with these limits.
EMSCRIPTEN_KEEPALIVE void corvel_fetch_start(const char* method, const char* url, const char* body,
                                             int connectMs, int stallMs, int maxBodyBytes) {
  requests.clear();
  Platform::HttpClientOptions options;
  options.connectTimeout = std::chrono::milliseconds(connectMs);
  options.stallTimeout = std::chrono::milliseconds(stallMs);
  options.maxBodyBytes = static_cast<std::size_t>(maxBodyBytes);
  client = std::make_unique<Platform::HttpClient>(std::move(options));
  requests = {client->Send(method, url, {{"X-Case", "1"}}, body)};
}

// Sends GETs of `first` and `second` as the client's sequence, both at once.
EMSCRIPTEN_KEEPALIVE void corvel_fetch_sequence(const char* first, const char* second) {
  requests.clear();
  client = std::make_unique<Platform::HttpClient>();
  requests = {client->SendInSequence("GET", first), client->SendInSequence("GET", second)};
}

// Steps the client; empty while a request runs, then the last one's outcome as JSON (with the
// bodies of all).
EMSCRIPTEN_KEEPALIVE const char* corvel_fetch_poll() {
  client->Step();
  nlohmann::json bodies = nlohmann::json::array();
  for (const auto& request : requests) {
    if (!request->IsDone()) return "";
    bodies.push_back(request->Text());
  }
  const auto& request = requests.back();
  nlohmann::json seen = {
      {"bodies", bodies},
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

int main() {
  return 0;
}
