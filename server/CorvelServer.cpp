/*
 * Turns a data directory into a running server and sends each request to the part that answers it.
 * The constructor checks the ports and the directory, then prepares the certificate, database and
 * pictures, seeds an empty catalogue and loads it into memory. Bind creates the HTTPS server with
 * its handlers and learns the real port, which the URL methods depend on. Run then blocks while
 * requests pass through Route. NeedsDatabase picks the requests meant for a worker thread, so its
 * path tests must stay in step with those in Route.
 */
#include "server/CorvelServer.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <cerrno>
#include <cstring>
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

std::string ListenError(const std::string& address, int port, const std::exception& e) {
  return fmt::format(
      "cannot listen on {}:{} ({}: in use, or not an address of this machine); pick another "
      "--port or --bind",
      address, port, e.what());
}

// Pictures are public: folders 0755 and files 0644 whatever the umask (chmod after creating,
// since the umask only ever takes bits away from the mode given).
void CreatePublicFolders(const std::filesystem::path& root, const std::filesystem::path& folder) {
  // A folder that exists already keeps the mode it has.
  if (std::filesystem::is_directory(folder)) return;
  // Works upwards first, then creates on the way back: for pictures/a/b with root pictures it
  // makes pictures, pictures/a and pictures/a/b. It stops at the root, whose own parent must
  // therefore exist.
  if (folder != root && folder.has_parent_path()) CreatePublicFolders(root, folder.parent_path());
  // EEXIST is no failure: another process may have made the folder since the check above.
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    throw std::runtime_error(
        fmt::format("cannot create the folder {}: {} (check the data directory)", folder.string(),
                    std::strerror(errno)));
  }
  ::chmod(folder.c_str(), 0755);
}

void WritePicture(const std::filesystem::path& root, const std::filesystem::path& file,
                  const std::vector<unsigned char>& bytes) {
  CreatePublicFolders(root, file.parent_path());
  // O_TRUNC lets a repeated seeding overwrite pictures left by an interrupted one, and O_NOFOLLOW
  // refuses a symbolic link as the file itself. The mode given to open counts only for a new file,
  // so fchmod also corrects one that was there before.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  bool ok = fd >= 0 && ::fchmod(fd, 0644) == 0 &&
            PrivateFiles::WriteAll(
                fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  // The text is taken before close, which may change errno.
  std::string reason = std::strerror(errno);
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) {
    throw std::runtime_error(fmt::format("cannot write the picture {}: {}", file.string(), reason));
  }
}

// An existing data directory must be writable by this process and by nobody else: the database
// holds the accounts, and tls/ the server's key.
void CheckDataDirectory(const ServerOptions& options) {
  const auto& dir = options.dataDir;
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) return;  // made below, 0700
  if (::access(dir.c_str(), W_OK) != 0) {
    // errno is read at once, before building the message can overwrite it.
    bool readOnly = errno == EROFS;
    throw std::runtime_error(
        readOnly ? fmt::format("the data directory {} is on a read-only file system; the server "
                               "writes its database there: give a --data directory on a "
                               "writable file system",
                               dir.string())
                 : fmt::format("cannot write to the data directory {}: {}; give a --data "
                               "directory this user may write to",
                               dir.string(), std::strerror(errno)));
  }
  // Either write bit is enough to fail the check: 0755 passes, while 0775 has the group bit set
  // and is reported as mode 0775.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0) return;
  std::string problem = fmt::format(
      "the data directory {} can be written by other users (mode {:04o}): they could replace "
      "its database, pictures or TLS key",
      dir.string(), info.st_mode & 07777);
  if (!options.allowSharedDataDir) {
    throw std::runtime_error(
        fmt::format("{}; make it yours alone (chmod go-w {}) or start with --allow-shared-data-dir",
                    problem, dir.string()));
  }
  options.log(fmt::format("warning: {}; used anyway (--allow-shared-data-dir)", problem));
}

// The plain listener trusts whoever connects to name the client's address and sees every
// request unencrypted: by default only a loopback address, where only this machine (the proxy)
// reaches it.
void CheckUpstream(const ServerOptions& options) {
  // The overload with an error code lets a bad value end in the message below instead of a Boost
  // exception. Host names are not resolved, so "localhost" is refused too.
  boost::system::error_code error;
  auto address = boost::asio::ip::make_address(options.upstreamBind, error);
  if (error) {
    throw std::runtime_error(
        fmt::format("--upstream-listen: \"{}\" is not an IP address; give 127.0.0.1:PORT (or ::1)",
                    options.upstreamBind));
  }
  if (!address.is_loopback() && !options.upstreamAnyAddress) {
    throw std::runtime_error(fmt::format(
        "--upstream-listen {}: plain HTTP without TLS is only for a proxy on this machine, on "
        "127.0.0.1 or ::1; on a private network only the proxy can reach, add "
        "--allow-upstream-network",
        options.upstreamBind));
  }
  // Only a trial, so that a taken port is reported before any file is made; Bind takes the port
  // for real later.
  try {
    HttpServer::CheckCanBind(options.upstreamBind, options.upstreamPort);
  } catch (const std::exception& e) {
    throw std::runtime_error(fmt::format(
        "cannot listen on {}:{} for --upstream-listen ({}: in use, or not an address of this "
        "machine); pick another",
        options.upstreamBind, options.upstreamPort, e.what()));
  }
}

}  // namespace

// The order of the steps matters: the checks come first, the data folder exists before anything is
// put into it, and the store and picture folder are ready before seeding uses them.
CorvelServer::CorvelServer(ServerOptions options) : options_(std::move(options)) {
  if (!options_.log) {
    // Has to be set before the checks, since CheckDataDirectory may log a warning and calling an
    // empty std::function throws.
    options_.log = [writer = LineWriter(2)](std::string_view line) { writer.Write(line); };
  }
  // Nothing is made before the checks: a failed first start leaves no half-made directory.
  try {
    // The port is not kept after this trial, so another process can still take it before Bind,
    // which then reports the same message.
    HttpServer::CheckCanBind(options_.bind, options_.port);
  } catch (const std::exception& e) {
    throw std::runtime_error(ListenError(options_.bind, options_.port, e));
  }
  if (!options_.upstreamBind.empty()) CheckUpstream(options_);
  CheckDataDirectory(options_);
  PrivateFiles::CreateFolder(options_.dataDir);
  tls_ = CertificateAuthority::EnsureIn(options_.dataDir / "tls");
  receipts_ = std::make_unique<ReceiptVerifier>(ReceiptVerifier::FromFile(options_.storePublicKey));
  // Constructing the store also applies the schema, so the tables exist when NeedsSeed counts the
  // cards.
  store_ = std::make_unique<GameStore>(
      GameStore::Settings{options_.database.empty() ? (options_.dataDir / "corvel.sqlite3").string()
                                                    : options_.database,
                          "", options_.randomSeed,
                          options_.now, options_.freeDrawsPerDay, options_.checkpoint});
  // Root and folder are the same here, so only this one level is made, inside the data folder
  // created above.
  CreatePublicFolders(options_.dataDir / "pictures", options_.dataDir / "pictures");
  pictures_ = std::make_unique<PictureHost>(options_.dataDir / "pictures");
  // The catalogue is read back from the database even after seeding, so a first start and a later
  // one fill the memory in the same way, including when another process did the seeding.
  if (store_->NeedsSeed()) SeedCatalogue();
  store_->LoadCatalogue();
}

CorvelServer::~CorvelServer() {
  // Members are destroyed in reverse order of declaration, so http_ goes before the router, pages
  // and store that its handlers use. Keep http_ declared after them.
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
      // A failed write throws before any catalogue row is stored, so the next start finds no cards
      // and seeds again.
      WritePicture(root, root / card.assetBundlePath, painter.PaintFront(card));
      if (!card.backImagePath.empty())
        WritePicture(root, root / card.backImagePath, painter.PaintBack(card));
    }
  }
  // Pictures first: a catalogue row only exists once its pictures do.
  store_->Seed(cards, GachaSeries::Defaults());
  Log(fmt::format("created a catalogue of {} cards in {}", cards.size(),
                  options_.dataDir.string()));
}

// Gives a host that a client can connect to. The wildcard addresses mean "all interfaces" and are
// replaced by loopback; other IPv6 addresses get brackets, so that their colons are not confused
// with the one before the port.
std::string CorvelServer::HostForUrls() const {
  if (options_.bind == "0.0.0.0" || options_.bind.empty()) return "127.0.0.1";
  if (options_.bind == "::") return "[::1]";
  if (options_.bind.find(':') != std::string::npos) return "[" + options_.bind + "]";
  return options_.bind;
}

std::string CorvelServer::ImageHost() const {
  // The public host is used as it stands, so it must carry its own port if one is needed.
  // Otherwise port_ is used, which is 0 until Bind has run.
  if (!options_.publicHost.empty()) return options_.publicHost;
  return fmt::format("{}:{}", HostForUrls(), port_);
}
// The trailing slash is part of the contract: ApiBase appends "api/" directly.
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

// Looks only at method and path. substr from position 0 never throws, so paths shorter than the
// prefix simply do not match.
bool CorvelServer::NeedsDatabase(const httplib::Request& request) {
  // The catalogue, the version and the pictures are answered from memory and files.
  std::string_view path = request.path;
  if (request.method == "HEAD" && path.substr(0, 5) == "/api/" && !ApiRouter::IsReadOnly(path))
    return false;  // refused without the database
  // Only a POST to the sign-in pages is sent to a worker; a GET handler added there must not touch
  // the store.
  if (path.substr(0, 6) == "/auth/") return request.method == "POST";
  if (path.substr(0, 5) != "/api/") return false;
  // Unknown API paths count as needing the database, so a new address lands on a worker unless it
  // is listed here.
  return path != "/api/cards" && path != "/api/master";
}

// The first matching branch wins, so the HEAD refusal must stay ahead of the API branch, and the
// pictures come last because they take each GET that nothing else claimed.
void CorvelServer::Route(const httplib::Request& request, HttpReply& reply) {
  auto& response = reply.response;
  std::string_view path = request.path;
  bool get = request.method == "GET" || request.method == "HEAD";
  if (request.method == "HEAD" && path.substr(0, 5) == "/api/" && !ApiRouter::IsReadOnly(path)) {
    // A HEAD is a GET without the body: run where the GET changes something (a draw, the login
    // bonus, a listing), it would spend coins for an answer nobody reads.
    response.status = 405;
    response.set_header("Allow", "GET");
    response.set_header("Cache-Control", "no-store");
    response.set_content(
        R"({"status":"NG","message":"This address changes the account: use GET, not HEAD."})",
        "application/json; charset=utf-8");
    return;
  }
  if (path.substr(0, 5) == "/api/") {
    if (get) {
      api_->Handle(request, reply);
    } else {
      response.status = 404;
      response.set_content(R"({"status":"NG","message":"No such address."})",
                           "application/json; charset=utf-8");
    }
  } else if (path.substr(0, 6) == "/auth/") {
    // A browser shows what it gets: a failure is a page like the others, not JSON.
    try {
      // Handle returns false for an address it does not know, which becomes a page too.
      if (!auth_->Handle(request, response)) auth_->NotFound(response);
    } catch (const std::exception& e) {
      Log(fmt::format("error: {}", e.what()));
      // Starts from an empty response, so that headers or body set before the exception do not end
      // up in the error page.
      response = httplib::Response();
      AuthPages::ServerError(response);
    }
  } else if (path.substr(0, 6) == "/info/") {
    if (!InfoPages::Handle(request, response)) InfoPages::NotFound(response);
  } else if (webApp_ && get && (path == "/app" || path.substr(0, 5) == WebApp::kPrefix)) {
    // The comparison takes five characters, so kPrefix must be exactly that long to match. Without
    // a web app these paths fall through to the pictures.
    webApp_->Serve(request.path, request.get_header_value("Accept-Encoding"), reply);
  } else if (get) {
    pictures_->Serve(request, reply);
  } else {
    response.status = 404;
    response.set_content("Not found\n", "text/plain; charset=utf-8");
  }
}

// The handlers capture this and use api_ and auth_, which are created further down. That works
// because requests are served by Run, which comes after Bind.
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
    // The advice works because EnsureIn makes new files on the next start when they are missing.
    // That also makes a new authority, so clients then need the new CA file.
    throw std::runtime_error(
        fmt::format("cannot load the TLS certificate {}; delete the folder {} to make a new one",
                    tls_.serverCertificate.string(), tls_.caCertificate.parent_path().string()));
  }

  if (!options_.webAppDir.empty()) webApp_ = std::make_unique<WebApp>(options_.webAppDir);
  // The picture size is passed in MiB; converting to double before dividing keeps the fraction, so
  // 1572864 bytes give 1.5.
  api_ =
      std::make_unique<ApiRouter>(*store_, *receipts_, options_.appVersion,
                                  static_cast<double>(pictures_->TotalBytes()) / (1024.0 * 1024.0));
  auth_ = std::make_unique<AuthPages>(
      *store_,
      AuthPages::Settings{options_.deepLinkScheme, options_.devGoogleSignIn, options_.now});

  try {
    // With port 0 the system chooses, so the returned value is kept rather than the option.
    port_ = http_->Bind(options_.bind, options_.port);
  } catch (const std::exception& e) {
    throw std::runtime_error(ListenError(options_.bind, options_.port, e));
  }
  if (!options_.upstreamBind.empty()) {
    try {
      upstreamPort_ = http_->BindPlain(options_.upstreamBind, options_.upstreamPort);
    } catch (const std::exception& e) {
      throw std::runtime_error(ListenError(options_.upstreamBind, options_.upstreamPort, e));
    }
    Log(fmt::format("plain HTTP for the proxy in front on {}:{}", options_.upstreamBind,
                    upstreamPort_));
  }
  // Timeline thumbnails name the picture host, which is known only now.
  store_->SetImageBase(WebHost());
  return port_;
}

void CorvelServer::Run() {
  if (!http_) throw std::logic_error("CorvelServer::Run before Bind");
  http_->Run();
}

// Polls, yielding between looks. Before Bind there is no server and it returns at once, so call it
// after Bind.
void CorvelServer::WaitUntilRunning() const {
  while (http_ && !http_->IsRunning()) std::this_thread::yield();
}

// Does nothing before Bind. The destructor calls it again after an explicit Stop, so a second call
// must do no harm.
void CorvelServer::Stop() {
  if (http_) http_->Stop();
}

}  // namespace Corvel::Server
