#include "server/CorvelServer.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "server/AccessLog.h"
#include "server/CardPainter.h"
#include "server/CatalogueSeeder.h"
#include "server/InfoPages.h"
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
  receipts_ = std::make_unique<ReceiptVerifier>(ReceiptVerifier::FromFile(options_.storePublicKey));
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

bool CorvelServer::NeedsDatabase(const httplib::Request& request) {
  // The catalogue, the version and the pictures are answered from memory and files.
  std::string_view path = request.path;
  if (path.substr(0, 6) == "/auth/") return request.method == "POST";
  if (path.substr(0, 5) != "/api/") return false;
  return path != "/api/cards" && path != "/api/master";
}

void CorvelServer::Route(const httplib::Request& request, HttpReply& reply) {
  auto& response = reply.response;
  std::string_view path = request.path;
  bool get = request.method == "GET" || request.method == "HEAD";
  if (path.substr(0, 5) == "/api/") {
    if (get) {
      api_->Handle(request, reply);
    } else {
      response.status = 404;
      response.set_content(R"({"status":"NG","message":"No such address."})",
                           "application/json; charset=utf-8");
    }
  } else if (path.substr(0, 6) == "/auth/") {
    if (!auth_->Handle(request, response)) auth_->NotFound(response);
  } else if (path.substr(0, 6) == "/info/") {
    if (!InfoPages::Handle(request, response)) InfoPages::NotFound(response);
  } else if (webApp_ && get && (path == "/app" || path.substr(0, 5) == WebApp::kPrefix)) {
    webApp_->Serve(request.path, request.get_header_value("Accept-Encoding"), reply);
  } else if (get) {
    pictures_->Serve(request, reply);
  } else {
    response.status = 404;
    response.set_content("Not found\n", "text/plain; charset=utf-8");
  }
}

int CorvelServer::Bind() {
  HttpServer::Routes routes;
  routes.handle = [this](const httplib::Request& request, HttpReply& reply) {
    Route(request, reply);
  };
  routes.onWorker = [](const httplib::Request& request) { return NeedsDatabase(request); };
  routes.logAccess = [this](const httplib::Request& request, int status, std::size_t bytes) {
    Log(AccessLog::Line(request, status, bytes));
  };
  routes.log = [this](std::string_view line) { Log(line); };
  try {
    http_ = std::make_unique<HttpServer>(tls_.serverCertificate, tls_.serverKey, options_.limits,
                                         std::move(routes));
  } catch (const std::exception&) {
    throw std::runtime_error(
        fmt::format("cannot load the TLS certificate {}; delete the folder {} to make a new one",
                    tls_.serverCertificate.string(), tls_.caCertificate.parent_path().string()));
  }

  if (!options_.webAppDir.empty()) webApp_ = std::make_unique<WebApp>(options_.webAppDir);
  api_ =
      std::make_unique<ApiRouter>(*store_, *receipts_, options_.appVersion,
                                  static_cast<double>(pictures_->TotalBytes()) / (1024.0 * 1024.0));
  auth_ = std::make_unique<AuthPages>(
      *store_,
      AuthPages::Settings{options_.deepLinkScheme, options_.devGoogleSignIn, options_.now});

  try {
    port_ = http_->Bind(options_.bind, options_.port);
  } catch (const std::exception& e) {
    throw std::runtime_error(fmt::format(
        "cannot listen on {}:{} ({}: in use, or not an address of this machine); pick another "
        "--port or --bind",
        options_.bind, options_.port, e.what()));
  }
  // Timeline thumbnails name the picture host, which is known only now.
  store_->SetImageBase(WebHost());
  return port_;
}

void CorvelServer::Run() {
  if (!http_) throw std::logic_error("CorvelServer::Run before Bind");
  http_->Run();
}

void CorvelServer::WaitUntilRunning() const {
  while (http_ && !http_->IsRunning()) std::this_thread::yield();
}

void CorvelServer::Stop() {
  if (http_) http_->Stop();
}

}  // namespace Corvel::Server
