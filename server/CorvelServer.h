#pragma once
// One running reference server: on a data directory it opens (or on the first start creates)
// the database, the seed catalogue with its pictures and the TLS certificate, then serves the
// API, the sign-in pages and the pictures on one HTTPS port.
//
// Life cycle: construct (does the first-start work), Bind (takes the port), Run on one thread
// (blocks), Stop from any thread (Run returns once the open requests are answered). Stop before
// destroying; the destructor stops a server still running. HttpServer holds the connections;
// this class routes each request to the API, the sign-in pages, the information pages or the
// pictures.
#include <memory>
#include <string>
#include <vector>

#include "server/ApiRouter.h"
#include "server/AuthPages.h"
#include "server/CertificateAuthority.h"
#include "server/GameStore.h"
#include "server/HttpServer.h"
#include "server/PictureHost.h"
#include "server/ReceiptVerifier.h"
#include "server/ServerOptions.h"
#include "server/WebApp.h"

namespace Corvel::Server {

class CorvelServer {
 public:
  explicit CorvelServer(ServerOptions options);
  ~CorvelServer();
  CorvelServer(const CorvelServer&) = delete;
  CorvelServer& operator=(const CorvelServer&) = delete;

  // Binds the listening socket; returns the port (useful with port 0). Throws when it cannot.
  int Bind();
  void Run();
  // Returns once Run is accepting connections (Stop before that point would be lost).
  void WaitUntilRunning() const;
  void Stop();

  int Port() const { return port_; }
  // The plain listener's port (--upstream-listen), 0 without one.
  int UpstreamPort() const { return upstreamPort_; }
  const std::filesystem::path& CaFile() const { return tls_.caCertificate; }
  std::string ApiBase() const;
  std::string WebHost() const;
  std::string ImageHost() const;  // host:port, no scheme
  // The start-up lines for stdout, in the form of the client's flags.
  std::vector<std::string> AddressLines() const;
  GameStore& Store() { return *store_; }

 private:
  void Log(std::string_view line) const;
  void Route(const httplib::Request& request, HttpReply& reply);
  static bool NeedsDatabase(const httplib::Request& request);
  std::string HostForUrls() const;
  void SeedCatalogue();

  ServerOptions options_;
  CertificateAuthority::Files tls_;
  std::unique_ptr<ReceiptVerifier> receipts_;
  std::unique_ptr<GameStore> store_;
  std::unique_ptr<PictureHost> pictures_;
  std::unique_ptr<WebApp> webApp_;  // null without --web-app
  std::unique_ptr<ApiRouter> api_;
  std::unique_ptr<AuthPages> auth_;
  std::unique_ptr<HttpServer> http_;
  int port_ = 0;
  int upstreamPort_ = 0;
};

}  // namespace Corvel::Server
