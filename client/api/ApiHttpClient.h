#pragma once
// Which HTTP client the request layer sends through: the platform's default client unless one
// has been put in its place (tests use a client with short time-outs). The replacement is not
// owned and must outlive every request sent through it; Use(nullptr) returns to the default.
#include "platform/net/HttpClient.h"

namespace Corvel::Scripts::Controller::Core {

class ApiHttpClient {
 public:
  static Platform::HttpClient& Get();
  static void Use(Platform::HttpClient* client);

 private:
  static Platform::HttpClient* replacement;
};

}  // namespace Corvel::Scripts::Controller::Core
