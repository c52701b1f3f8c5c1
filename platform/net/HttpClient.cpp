#include "platform/net/HttpClient.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/core/Settings.h"
#include "platform/net/HttpClientCore.h"

namespace Platform {

namespace {

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

std::string NotPem(const std::string& file) {
  return fmt::format("the CA file \"{}\" holds no PEM certificate: give --ca-file a PEM file",
                     file);
}

// The system bundle libcurl was built to trust, as libcurl itself reports it.
std::string SystemBundlePath() {
  std::string path;
  if (CURL* probe = curl_easy_init()) {
    char* cainfo = nullptr;
    if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &cainfo) == CURLE_OK && cainfo) path = cainfo;
    curl_easy_cleanup(probe);
  }
  return path;
}

// Why the extra CA file cannot be used, as far as can be told without parsing it (empty when it
// may be): read at once, so that a wrong --ca-file fails the very first request at once.
std::string CheckExtraCaFile(const std::string& extra) {
  if (extra.empty()) return {};
  std::optional<std::string> extraPem = ReadWholeFile(extra);
  if (!extraPem) {
    return fmt::format("cannot read the CA file \"{}\": check the path given with --ca-file",
                       extra);
  }
  if (extraPem->find("-----BEGIN CERTIFICATE-----") == std::string::npos) return NotPem(extra);
  return {};
}

// The system's hashed certificate directory as libcurl was built to use it (Debian:
// /etc/ssl/certs), when it holds the subject-hash links OpenSSL looks certificates up by; empty
// otherwise.
std::string SystemHashedDirectory() {
  std::string path;
  if (CURL* probe = curl_easy_init()) {
    char* capath = nullptr;
    if (curl_easy_getinfo(probe, CURLINFO_CAPATH, &capath) == CURLE_OK && capath) path = capath;
    curl_easy_cleanup(probe);
  }
  if (path.empty()) path = X509_get_default_cert_dir();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
    const std::string name = entry.path().filename().string();
    // "<8 hex digits>.<n>", as c_rehash and update-ca-certificates make them.
    if (name.size() >= 10 && name[8] == '.' &&
        name.find_first_not_of("0123456789abcdef") == 8) {
      return path;
    }
  }
  return {};
}

// An empty store owned by `out`, or null with `out.error` set. An intermediate given as a trust
// anchor is accepted, as libcurl does by default.
X509_STORE* NewTrustStore(TrustLoad& out) {
  X509_STORE* store = X509_STORE_new();
  if (!store) {
    out.error = "OpenSSL could not create a certificate store (out of memory?)";
    return nullptr;
  }
  out.store.reset(store);
  X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
  return store;
}

// A trust store that reads the system's certificates from their hashed directory when a
// verification needs one (one small file per issuer looked up) instead of parsing the whole
// bundle up front, plus the extra CA file, parsed at once (it is small). Null when the system has
// no hashed directory, or `systemCaFile` names a bundle to use: then LoadTrust parses the bundle.
TrustLoad LoadTrustLazily(const std::string& system, const std::string& extra) {
  TrustLoad out;
  if (!system.empty()) return out;
  const std::string directory = SystemHashedDirectory();
  if (directory.empty()) return out;
  X509_STORE* store = NewTrustStore(out);
  if (!store) return out;
  X509_LOOKUP* lookup = X509_STORE_add_lookup(store, X509_LOOKUP_hash_dir());
  if (!lookup || X509_LOOKUP_add_dir(lookup, directory.c_str(), X509_FILETYPE_PEM) != 1) {
    out.store.reset();
    return out;
  }
  if (!extra.empty() && X509_STORE_load_file(store, extra.c_str()) != 1) out.error = NotPem(extra);
  return out;
}

// Builds the trust store: the system bundle (or `systemCaFile`) plus the extra CA file. Runs on a
// worker thread: touches nothing but its arguments and OpenSSL.
TrustLoad LoadTrust(const std::string& system, const std::string& extra) {
  TrustLoad out;
  X509_STORE* store = NewTrustStore(out);
  if (!store) return out;

  if (!system.empty()) {
    if (X509_STORE_load_file(store, system.c_str()) != 1) {
      out.error = fmt::format("cannot load the system CA bundle \"{}\"", system);
      return out;
    }
  } else {
    std::string bundle = SystemBundlePath();
    // Without the bundle file, OpenSSL's own default locations (a hashed directory, searched
    // lazily) still give the system's trust.
    if (bundle.empty() || X509_STORE_load_file(store, bundle.c_str()) != 1) {
      X509_STORE_set_default_paths(store);
    }
  }

  if (extra.empty()) return out;
  out.error = CheckExtraCaFile(extra);
  if (out.error.empty() && X509_STORE_load_file(store, extra.c_str()) != 1) {
    out.error = NotPem(extra);
  }
  return out;
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options) : core_(std::make_shared<Core>()) {
  static std::once_flag globalInit;
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  if (!options.clock) options.clock = [] { return std::chrono::steady_clock::now(); };
  core_->options = std::move(options);
  core_->multi = curl_multi_init();
  if (!core_->multi) {
    core_->setupError = "libcurl could not create its transfer set (out of memory?)";
    return;
  }
  curl_multi_setopt(core_->multi, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);

  core_->setupError = CheckExtraCaFile(core_->options.caFile);
  if (!core_->setupError.empty()) return;
  TrustLoad lazy = LoadTrustLazily(core_->options.systemCaFile, core_->options.caFile);
  if (lazy.store || !lazy.error.empty()) {
    core_->trust = lazy.store.release();
    core_->setupError = std::move(lazy.error);
    return;
  }
  core_->pendingTrust =
      std::async(std::launch::async, LoadTrust, core_->options.systemCaFile, core_->options.caFile);
}

HttpClient::~HttpClient() {
  // Requests may outlive the client; they must not wait for steps that will never come.
  std::vector<HttpRequest*> active = core_->active;
  active.insert(active.end(), core_->waitingForTrust.begin(), core_->waitingForTrust.end());
  active.insert(active.end(), core_->sequence.begin(), core_->sequence.end());
  for (HttpRequest* request : active) {
    request->Fail("the HTTP client was shut down before the request finished");
  }
  if (core_->multi) curl_multi_cleanup(core_->multi);
  core_->multi = nullptr;
}

HttpClient& HttpClient::Default() {
  // Never destroyed: requests held by objects that die during exit must find it alive.
  static HttpClient* client = [] {
    HttpClientOptions options;
    options.caFile = Settings::Get("ca_file");
    auto* made = new HttpClient(std::move(options));
    // Its trust store may still be loading when the process ends; OpenSSL's own exit handler
    // (registered earlier, so run later) must not tear OpenSSL down under the worker.
    std::atexit([] {
      if (auto& pending = Default().core_->pendingTrust; pending.valid()) pending.wait();
    });
    return made;
  }();
  return *client;
}

std::shared_ptr<HttpRequest> HttpClient::Send(std::string method, std::string url,
                                              HttpHeaders headers, std::string body) {
  std::shared_ptr<HttpRequest> request(
      new HttpRequest(std::move(method), std::move(url), std::move(headers), std::move(body)));
  if (core_->setupError.empty() && core_->TrustLoading()) {
    request->core_ = core_;
    core_->waitingForTrust.push_back(request.get());
    return request;
  }
  core_->TakeTrust();
  Start(*request);
  return request;
}

std::shared_ptr<HttpRequest> HttpClient::SendInSequence(std::string method, std::string url,
                                                        HttpHeaders headers) {
  std::shared_ptr<HttpRequest> request(
      new HttpRequest(std::move(method), std::move(url), std::move(headers), {}));
  request->core_ = core_;
  core_->sequence.push_back(request.get());
  StartNextInSequence();
  return request;
}

bool HttpClient::StartNextInSequence() {
  if (core_->sequenceActive || core_->sequence.empty()) return false;
  if (core_->setupError.empty() && core_->TrustLoading()) return false;
  core_->TakeTrust();
  HttpRequest* next = core_->sequence.front();
  core_->sequence.pop_front();
  next->core_.reset();
  Start(*next);
  if (!next->IsDone()) core_->sequenceActive = next;
  return true;
}

void HttpClient::Start(HttpRequest& request) {
  if (!core_->setupError.empty()) {
    request.Fail(core_->setupError);
    return;
  }
  std::string error = request.Prepare(*core_);
  if (error.empty()) {
    CURLMcode added = curl_multi_add_handle(core_->multi, static_cast<CURL*>(request.easy_));
    if (added != CURLM_OK) error = curl_multi_strerror(added);
  }
  if (!error.empty()) {
    request.Fail(std::move(error));
    return;
  }
  request.core_ = core_;
  request.lastActivity_ = core_->options.clock();
  core_->active.push_back(&request);
}

void HttpClient::StartWaitingRequests() {
  if (core_->waitingForTrust.empty()) return;
  // A step waits a little for the parse, never the whole of it: a frame is held up by at most
  // this, and a loop of frames that has nothing else to do (a virtual clock) does not spin
  // through thousands of empty frames while the parse runs.
  constexpr auto kWaitPerStep = std::chrono::microseconds(500);
  if (core_->TrustLoading() &&
      core_->pendingTrust.wait_for(kWaitPerStep) != std::future_status::ready) {
    return;
  }
  core_->TakeTrust();
  std::vector<HttpRequest*> waiting;
  waiting.swap(core_->waitingForTrust);
  for (HttpRequest* request : waiting) {
    request->core_.reset();
    Start(*request);
  }
}

void HttpClient::Step() {
  if (!core_->multi) return;
  StartWaitingRequests();
  int running = 0;
  curl_multi_perform(core_->multi, &running);

  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(core_->multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    HttpRequest* request = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
    // Read the result before Finish frees the handle the message belongs to.
    CURLcode result = message->data.result;
    if (request) request->Finish(result);
  }

  const auto now = core_->options.clock();
  const auto limit = core_->options.stallTimeout;
  std::vector<HttpRequest*> active = core_->active;
  for (HttpRequest* request : active) {
    if (now - request->lastActivity_ >= limit) {
      request->Fail(
          fmt::format("Operation timed out: no data from the server for {} ms", limit.count()));
    }
  }
  // The next of the sequence leaves in this round, not in the next one.
  bool started = false;
  while (StartNextInSequence()) started = true;
  if (started) curl_multi_perform(core_->multi, &running);
}

void HttpClient::PollUntil(std::chrono::steady_clock::time_point deadline) {
  using namespace std::chrono;
  for (auto now = steady_clock::now(); now < deadline; now = steady_clock::now()) {
    const auto left = duration_cast<milliseconds>(deadline - now);
    if ((ActiveCount() == 0 && core_->sequence.empty()) || left.count() == 0) {
      std::this_thread::sleep_until(deadline);
      break;
    }
    Poll(left);
  }
  Step();
}

void HttpClient::Wait(std::chrono::milliseconds max) {
  if ((!core_->waitingForTrust.empty() || !core_->sequence.empty()) && core_->TrustLoading()) {
    core_->pendingTrust.wait_for(max);
    return;
  }
  if (core_->multi && !core_->active.empty()) {
    int ready = 0;
    curl_multi_poll(core_->multi, nullptr, 0, static_cast<int>(max.count()), &ready);
  }
}

void HttpClient::Poll(std::chrono::milliseconds max) {
  Wait(max);
  Step();
}

std::size_t HttpClient::ActiveCount() const {
  return core_->active.size() + core_->waitingForTrust.size();
}

const HttpClientOptions& HttpClient::Options() const {
  return core_->options;
}

}  // namespace Platform
