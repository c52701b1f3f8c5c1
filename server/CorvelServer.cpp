#include "server/CorvelServer.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "server/AccessLog.h"
#include "server/CardPainter.h"
#include "server/CatalogueSeeder.h"
#include "server/LineWriter.h"
#include "server/PrivateFiles.h"
#include "server/Timestamp.h"

namespace Corvel::Server {

namespace {

void WriteFile(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error(fmt::format("cannot write the picture {}", file.string()));
}

}  // namespace

CorvelServer::CorvelServer(ServerOptions options) : options_(std::move(options)) {
  if (!options_.log) {
    options_.log = [writer = LineWriter(2)](std::string_view line) { writer.Write(line); };
  }
  PrivateFiles::CreateFolder(options_.dataDir);
  tls_ = CertificateAuthority::EnsureIn(options_.dataDir / "tls");
  store_ = std::make_unique<GameStore>(
      GameStore::Settings{options_.dataDir / "corvel.sqlite3", "", options_.randomSeed,
                          options_.now, options_.freeDrawsPerDay, options_.checkpoint});
  pictures_ = std::make_unique<PictureHost>(options_.dataDir / "pictures");
  if (store_->NeedsSeed()) SeedCatalogue();
  store_->LoadCatalogue();
}

CorvelServer::~CorvelServer() {
  Stop();
}

void CorvelServer::Log(std::string_view line) const {
  options_.log(line);
}

void CorvelServer::SeedCatalogue() {
  auto cards = CatalogueSeeder::MakeCards(options_.cards, FormatTimestamp(options_.now()));
  {
    CardPainter painter(options_.fontPath, options_.log);
    auto root = options_.dataDir / "pictures";
    for (const auto& card : cards) {
      WriteFile(root / card.assetBundlePath, painter.PaintFront(card));
      if (!card.backImagePath.empty())
        WriteFile(root / card.backImagePath, painter.PaintBack(card));
    }
  }
  // Pictures first: a catalogue row only exists once its pictures do.
  store_->Seed(cards, GachaSeries::Defaults());
  Log(fmt::format("created a catalogue of {} cards in {}", cards.size(),
                  options_.dataDir.string()));
}

std::string CorvelServer::HostForUrls() const {
  if (options_.bind == "0.0.0.0" || options_.bind.empty()) return "127.0.0.1";
  if (options_.bind == "::") return "[::1]";
  if (options_.bind.find(':') != std::string::npos) return "[" + options_.bind + "]";
  return options_.bind;
}

std::string CorvelServer::ImageHost() const {
  return fmt::format("{}:{}", HostForUrls(), port_);
}
std::string CorvelServer::WebHost() const {
  return fmt::format("https://{}/", ImageHost());
}
std::string CorvelServer::ApiBase() const {
  return WebHost() + "api/";
}

std::vector<std::string> CorvelServer::AddressLines() const {
  return {"--api-base " + ApiBase(), "--web-host " + WebHost(), "--image-host " + ImageHost(),
          "--ca-file " + tls_.caCertificate.string()};
}

int CorvelServer::Bind() {
  http_ =
      std::make_unique<httplib::SSLServer>(tls_.serverCertificate.c_str(), tls_.serverKey.c_str());
  if (!http_->is_valid()) {
    throw std::runtime_error(
        fmt::format("cannot load the TLS certificate {}; delete the folder {} to make a new one",
                    tls_.serverCertificate.string(), tls_.caCertificate.parent_path().string()));
  }
  unsigned threads = std::max(16u, std::thread::hardware_concurrency() * 2);
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http_->set_keep_alive_max_count(1000);
  // Headers and body leave in separate writes; with Nagle's algorithm the second one waits for
  // the client's delayed ACK (about 40 ms per answer on loopback).
  http_->set_tcp_nodelay(true);
  http_->set_payload_max_length(64 * 1024);
  http_->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
    Log(AccessLog::Line(request, response));
  });
  http_->set_exception_handler(
      [this](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
        std::string what = "unknown error";
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        Log(fmt::format("error: {}", what));
        response.status = 500;
        response.set_content(R"({"status":"NG","message":"Internal server error."})",
                             "application/json; charset=utf-8");
      });

  api_ =
      std::make_unique<ApiRouter>(*store_, options_.appVersion,
                                  static_cast<double>(pictures_->TotalBytes()) / (1024.0 * 1024.0));
  auth_ = std::make_unique<AuthPages>(
      *store_,
      AuthPages::Settings{options_.deepLinkScheme, options_.devGoogleSignIn, options_.now});
  api_->Register(*http_);
  auth_->Register(*http_);
  http_->Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
    pictures_->Serve(request, response);
  });

  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(options_.bind);
    if (port_ <= 0) port_ = 0;
  } else if (http_->bind_to_port(options_.bind, options_.port)) {
    port_ = options_.port;
  }
  if (port_ == 0) {
    throw std::runtime_error(fmt::format(
        "cannot listen on {}:{} (in use, or not an address of this machine); pick another --port "
        "or --bind",
        options_.bind, options_.port));
  }
  // Timeline thumbnails name the picture host, which is known only now.
  store_->SetImageBase(WebHost());
  return port_;
}

void CorvelServer::Run() {
  if (!http_) throw std::logic_error("CorvelServer::Run before Bind");
  http_->listen_after_bind();
}

void CorvelServer::WaitUntilRunning() const {
  while (http_ && !http_->is_running()) std::this_thread::yield();
}

void CorvelServer::Stop() {
  if (http_) http_->stop();
}

}  // namespace Corvel::Server
