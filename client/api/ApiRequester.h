#pragma once
// One server call: builds the address from the API base and a path, sends it with the client's
// version headers through the routine runner of the current screen, and on completion either
// decodes the body into a T and calls Callback, or calls Error with a text:
//   - status 400 or more: the HTTP client's error text (the status line, "HTTP/1.1 404 Not Found");
//   - status 200 whose body does not decode as a T: "Response error! ..." saying the answer could
//     not be read, so that no caller waits for ever on an answer it will never get;
//   - any other status, 0 when no response arrived: "Response error! code:" and the code.
// Error starts out holding GenericError, so every failure first queues the server-failure popup
// and then reaches the handlers appended after it. Nothing is ever called inside GetAsync.
//
// The requester object itself may be dropped right after GetAsync: its state lives in the queued
// routine. That routine, and with it the HTTP request, ends when the runner ends (a replacing
// screen load): the transfer is cancelled and nothing calls back.
//
// Hazard: the address carries the access token; it is never logged.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/api/APIURIConst.h"
#include "client/api/ApiHttpClient.h"
#include "client/api/ControllerError.h"
#include "client/api/MulticastCallback.h"
#include "client/api/UrlScheme.h"
#include "client/api/records/JsonDecoder.h"
#include "client/frame/CoroutineManager.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/net/HttpClient.h"
#include "platform/text/PercentEncoding.h"

namespace Corvel::Scripts::Controller::Core {

template <class T>
class ApiRequester {
 public:
  using SuccessCallback = MulticastCallback<const T&>;
  using ErrorCallback = MulticastCallback<const std::string&>;
  // Request headers in the order they are sent.
  using HeaderMap = Platform::HttpHeaders;

  static constexpr const char* AppVersion = "1.0.0";
  static constexpr const char* ApiVersion = "29151";

  explicit ApiRequester(std::string_view path) : state(std::make_shared<State>()) {
    state->requestHeaders = {{"App-Version", AppVersion}, {"Api-Version", ApiVersion}};
    state->uri = UrlScheme::Combine({url(), path});
    state->error = ErrorCallback(&ApiRequester::GenericError);
    coroutineManager = Platform::Weak<Application::Manager::CoroutineManager>(
        Application::Manager::CoroutineManager::Instance());
  }

  // The API base. Read at each use rather than once per process: the settings are fixed at
  // start-up in the app, and tests point one process at several servers.
  static std::string url() { return APIURIConst::BaseURI(); }

  const std::string& Uri() const { return state->uri; }
  const SuccessCallback& Callback() const { return state->callback; }
  void SetCallback(SuccessCallback callback) { state->callback = std::move(callback); }
  const ErrorCallback& Error() const { return state->error; }
  void SetError(ErrorCallback error) { state->error = std::move(error); }
  // The request as sent; null until the request routine has sent it.
  const std::shared_ptr<Platform::HttpRequest>& Request() const { return state->request; }
  const HeaderMap& RequestHeaders() const { return state->requestHeaders; }
  // The address the request will go to (before the routine drops trailing slashes).
  const std::string& Address() const { return state->address; }

  // Sends a GET of Combine(uri, param). `callback`, if given, is appended to run once.
  void GetAsync(std::string_view param, std::function<void(const T&)> callback = {}) {
    state->address = UrlScheme::Combine({state->uri, param});
    state->method = "GET";
    if (callback) {
      auto ran = std::make_shared<bool>(false);
      state->callback = state->callback + [ran, callback = std::move(callback)](const T& value) {
        if (*ran) return;
        *ran = true;
        callback(value);
      };
    }
    Application::Manager::CoroutineManager* runner = coroutineManager.Get();
    if (!runner) runner = Application::Manager::CoroutineManager::Instance();
    if (runner) runner->StartCoroutineRequest(SendRequest(state));
  }

  // GetAsync with the query "?k1=v1&k2=v2" built from the pairs in order, keys and values
  // percent-encoded.
  void GetAsync(const std::vector<std::pair<std::string, std::string>>& queries,
                std::function<void(const T&)> callback = {}) {
    std::string param;
    for (const auto& [key, value] : queries) {
      param += param.empty() ? "?" : "&";
      param += Platform::Text::PercentEncode(key);
      param += '=';
      param += Platform::Text::PercentEncode(value);
    }
    GetAsync(param, std::move(callback));
  }

  // The default error handling: the server-failure popup, whatever the text.
  static void GenericError(const std::string& /*message*/) {
    ControllerError::DisconnectedServer();
  }

 private:
  struct State {
    std::string uri;
    std::string address;
    std::string method = "GET";
    HeaderMap requestHeaders;
    SuccessCallback callback;
    ErrorCallback error;
    std::shared_ptr<Platform::HttpRequest> request;
  };

  // Takes the state by value: the routine owns it for as long as it runs.
  static Platform::Routine SendRequest(std::shared_ptr<State> s) {
    std::string address = s->address;
    while (!address.empty() && address.back() == '/') address.pop_back();
    s->request = ApiHttpClient::Get().Send(s->method, address, s->requestHeaders);
    while (!s->request->IsDone()) co_await Platform::NextFrame();

    const Platform::HttpRequest& response = *s->request;
    const int code = response.StatusCode();
    if (code >= 400) {
      s->error(response.Error());
    } else if (code == 200) {
      // The records may point into the body where it lies, and keep it.
      Data::DecodeResult<T> decoded = Data::DecodeBody<T>(*s->request);
      if (decoded) {
        s->callback(decoded.Value());
      } else {
        Platform::Log::Warning("request layer: an answer could not be read: " + decoded.Error());
        s->error("Response error! The server's answer could not be read: " + decoded.Error());
      }
    } else {
      if (code == 0 && !response.Error().empty()) {
        Platform::Log::Warning("request layer: no answer: " + response.Error());
      }
      s->error("Response error! code:" + std::to_string(code));
    }
  }

  std::shared_ptr<State> state;
  Platform::Weak<Application::Manager::CoroutineManager> coroutineManager;
};

}  // namespace Corvel::Scripts::Controller::Core
