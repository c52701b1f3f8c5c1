#include "server/TestServer.h"

#include <fmt/format.h>

#include <random>
#include <stdexcept>

namespace Corvel::Server {

TestServer::TestServer() {
  // A fixed, ordinary moment: noon UTC, so a day added is a new calendar day in any time zone.
  now_ = std::chrono::system_clock::time_point(std::chrono::seconds(1767268800));
}

TestServer::~TestServer() {
  Stop();
}

void TestServer::Start(const std::filesystem::path& dataDir) {
  Start(dataDir, Config{});
}

void TestServer::Start(const std::filesystem::path& dataDir, const Config& config) {
  if (server_) throw std::logic_error("TestServer::Start called twice without Stop");
  ownsDataDir_ = dataDir.empty();
  if (ownsDataDir_) {
    std::random_device random;
    dataDir_ = std::filesystem::temp_directory_path() /
               fmt::format("corvel-test-server-{:08x}{:08x}", random(), random());
  } else {
    dataDir_ = dataDir;
  }
  ServerOptions options;
  options.dataDir = dataDir_;
  options.port = 0;
  options.cards = config.cards;
  options.randomSeed = config.randomSeed;
  options.deepLinkScheme = config.deepLinkScheme;
  options.appVersion = config.appVersion;
  options.now = [this] { return Now(); };
  options.log = [this](std::string_view line) {
    std::lock_guard lock(mutex_);
    log_.emplace_back(line);
  };
  server_ = std::make_unique<CorvelServer>(std::move(options));
  server_->Bind();
  thread_ = std::thread([server = server_.get()] { server->Run(); });
  server_->WaitUntilRunning();
}

void TestServer::Stop() {
  if (!server_) return;
  server_->Stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
  if (ownsDataDir_) {
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
  }
}

int TestServer::Port() const {
  return server_->Port();
}
std::filesystem::path TestServer::CaFile() const {
  return server_->CaFile();
}
std::string TestServer::ApiBase() const {
  return server_->ApiBase();
}
std::string TestServer::WebHost() const {
  return server_->WebHost();
}
std::string TestServer::ImageHost() const {
  return server_->ImageHost();
}
GameStore& TestServer::Store() {
  return server_->Store();
}

std::chrono::system_clock::time_point TestServer::Now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void TestServer::SetNow(std::chrono::system_clock::time_point now) {
  std::lock_guard lock(mutex_);
  now_ = now;
}

std::vector<std::string> TestServer::LogLines() const {
  std::lock_guard lock(mutex_);
  return log_;
}

}  // namespace Corvel::Server
