/*
 * Holds one process-wide pointer, null at start, and tests it on each call, so a swap affects only
 * later sends.
 */
#include "client/api/ApiHttpClient.h"

namespace Corvel::Scripts::Controller::Core {

Platform::HttpClient* ApiHttpClient::replacement = nullptr;

Platform::HttpClient& ApiHttpClient::Get() {
  return replacement ? *replacement : Platform::HttpClient::Default();
}

void ApiHttpClient::Use(Platform::HttpClient* client) {
  replacement = client;
}

}  // namespace Corvel::Scripts::Controller::Core
