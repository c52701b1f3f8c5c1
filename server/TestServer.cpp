/*
 * Runs the server side of a test, either a CorvelServer on a thread of its own or a connection to
 * the shared cluster, and plays the browser's part in signing in. Start sets server_ or cluster_,
 * and the accessors forward to the one that is set. The in-process server calls back into this
 * object for the time, the log and the checkpoints, so mutex_ guards those three between the
 * test's thread and the server's. The sign-in walk fetches a page, submits its form if there is
 * one and returns the link back to the app.
 */
#include "server/TestServer.h"

#include <fmt/format.h>
#include <httplib.h>

#include <map>
#include <random>
#include <regex>
#include <stdexcept>

#include "server/TestCluster.h"
#include "server/TestDatabase.h"

namespace Corvel::Server {

namespace {

std::string UnescapeHtml(std::string text) {
  // "&amp;" comes last, so that "&amp;lt;" turns into the text "&lt;" and is not unescaped a
  // second time into "<".
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities) {
    std::string::size_type at = 0;
    std::string_view from(entity);
    while ((at = text.find(from, at)) != std::string::npos) {
      text.replace(at, from.size(), plain);
      // Continues after the inserted character, so that "&amp;amp;" ends as "&amp;" and not as
      // "&".
      at += std::string_view(plain).size();
    }
  }
  return text;
}

// The value of attribute `name` inside one tag's text, unescaped; empty when absent.
std::string Attribute(const std::string& tag, const std::string& name) {
  std::smatch match;
  // The leading whitespace keeps "value" from matching inside "data-value". The name goes into the
  // pattern as it is, so it must hold no regex characters, and only double-quoted values are
  // found.
  std::regex pattern("\\s" + name + "=\"([^\"]*)\"");
  if (!std::regex_search(tag, match, pattern)) return {};
  return UnescapeHtml(match[1].str());
}

std::string Excerpt(const std::string& body) {
  return body.size() <= 300 ? body : body.substr(0, 300) + "...";
}

// Collects name=value of every Set-Cookie header, as a browser would send them back.
void KeepCookies(const httplib::Response& response, std::map<std::string, std::string>& jar) {
  auto count = response.get_header_value_count("Set-Cookie");
  for (std::size_t i = 0; i < count; ++i) {
    std::string cookie = response.get_header_value("Set-Cookie", i);
    // Drops the cookie's attributes: "sid=abc; Path=/; Secure" is kept as sid with the value abc.
    cookie = cookie.substr(0, cookie.find(';'));
    auto equals = cookie.find('=');
    if (equals == std::string::npos) continue;
    // A later cookie of the same name replaces the earlier one. Only the first "=" splits, so the
    // value may contain more of them.
    jar[cookie.substr(0, equals)] = cookie.substr(equals + 1);
  }
}

std::string CookieHeader(const std::map<std::string, std::string>& jar) {
  std::string header;
  for (const auto& [name, value] : jar) {
    if (!header.empty()) header += "; ";
    header += name + "=" + value;
  }
  return header;
}

}  // namespace

std::string TestServer::FollowSignInPage(const std::string& url,
                                         const std::map<std::string, std::string>& typed) {
  // The CA file comes from the running server, so Start has to come first.
  return FollowSignInPageTrusting(CaFile(), url, typed);
}

std::string TestServer::FollowSignInPageTrusting(const std::filesystem::path& caFile,
                                                 const std::string& url,
                                                 const std::map<std::string, std::string>& typed) {
  static const std::regex kUrl(R"(https://([^/:]+|\[[^\]]+\]):(\d+)(/.*))");
  std::smatch parts;
  if (!std::regex_match(url, parts, kUrl)) {
    throw std::runtime_error(fmt::format(
        "FollowSignInPage: \"{}\" is not an https://host:port/path address of this server", url));
  }
  std::string host = parts[1].str();
  // The brackets belong to the URL form only: the client connects to ::1, not [::1].
  if (host.front() == '[') host = host.substr(1, host.size() - 2);
  httplib::SSLClient client(host, std::stoi(parts[2].str()));
  client.set_ca_cert_path(caFile.c_str());
  client.enable_server_certificate_verification(true);
  // The path is taken from a finished URL, so it is sent as it stands; encoding it again could
  // change it.
  client.set_url_encode(false);
  client.set_connection_timeout(std::chrono::seconds(10));
  client.set_read_timeout(std::chrono::seconds(10));

  std::map<std::string, std::string> cookies;
  auto page = client.Get(parts[3].str().c_str());
  if (!page) {
    throw std::runtime_error(
        fmt::format("FollowSignInPage: GET {} failed: {}", url, httplib::to_string(page.error())));
  }
  // The client does not follow redirects by default, so a redirect ends here as a failure too.
  if (page->status != 200) {
    throw std::runtime_error(fmt::format("FollowSignInPage: GET {} answered {}: {}", url,
                                         page->status, Excerpt(page->body)));
  }
  KeepCookies(page.value(), cookies);
  std::string body = page->body;

  // A page with a form is the one a user finishes with a press: post the form as the browser
  // would, hidden fields and cookies included.
  std::smatch form;
  // [\s\S] also matches line breaks, which "." does not. The lazy repeat stops at the first
  // closing tag, so only the page's first form is submitted.
  static const std::regex kForm(R"(<form\b([^>]*)>([\s\S]*?)</form>)");
  if (std::regex_search(body, form, kForm)) {
    // The form is posted through the same client, to the same host and port, so the action must be
    // a path.
    std::string action = Attribute(form[1].str(), "action");
    if (action.empty() || action.front() != '/') {
      throw std::runtime_error(fmt::format(
          "FollowSignInPage: the form on {} has no same-site action: {}", url, Excerpt(body)));
    }
    httplib::Params fields;
    std::string inputs = form[2].str();
    static const std::regex kInput(R"(<input\b[^>]*>)");
    for (std::sregex_iterator it(inputs.begin(), inputs.end(), kInput), end; it != end; ++it) {
      std::string tag = it->str();
      std::string name = Attribute(tag, "name");
      // Browsers do not send inputs without a name either.
      if (name.empty()) continue;
      auto entry = typed.find(name);
      // What the user typed wins; otherwise the page's own value goes back unchanged, which is how
      // hidden tokens survive. A name in `typed` that matches no input is ignored.
      fields.emplace(name, entry != typed.end() ? entry->second : Attribute(tag, "value"));
    }
    httplib::Headers headers;
    if (!cookies.empty()) headers.emplace("Cookie", CookieHeader(cookies));
    auto origin = fmt::format("https://{}:{}", parts[1].str(), parts[2].str());
    headers.emplace("Origin", origin);
    auto submitted = client.Post(action.c_str(), headers, fields);
    if (!submitted) {
      throw std::runtime_error(fmt::format("FollowSignInPage: submitting the form of {} failed: {}",
                                           url, httplib::to_string(submitted.error())));
    }
    if (submitted->status != 200) {
      throw std::runtime_error(fmt::format("FollowSignInPage: the form of {} answered {}: {}", url,
                                           submitted->status, Excerpt(submitted->body)));
    }
    body = submitted->body;
  }

  std::smatch link;
  // Finds the whole tag by its id and leaves href to Attribute, so the two may stand in either
  // order.
  static const std::regex kReturn(R"(<a\s[^>]*id="return"[^>]*>)");
  if (!std::regex_search(body, link, kReturn)) {
    throw std::runtime_error(
        fmt::format("FollowSignInPage: the finished page of {} has no <a id=\"return\"> link: {}",
                    url, Excerpt(body)));
  }
  std::string href = Attribute(link.str(), "href");
  if (href.empty()) {
    throw std::runtime_error(
        fmt::format("FollowSignInPage: the return link of {} has no href: {}", url, link.str()));
  }
  return href;
}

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

std::string TestServer::Unavailable() {
  return TestCluster::Unavailable();
}

void TestServer::StartOnCluster(const Config& config) {
  // The processes run with scripts/cluster's settings, which are Config's defaults.
  const Config defaults;
  // Holds one name only, so with several differences the last one checked is reported. The seed is
  // not compared, because it goes to this test's own store below.
  std::string differs;
  if (config.cards != defaults.cards) differs = "cards";
  if (config.deepLinkScheme != defaults.deepLinkScheme) differs = "deepLinkScheme";
  if (config.appVersion != defaults.appVersion) differs = "appVersion";
  if (config.devGoogleSignIn != defaults.devGoogleSignIn) differs = "devGoogleSignIn";
  if (config.freeDrawsPerDay != defaults.freeDrawsPerDay) differs = "freeDrawsPerDay";
  if (!config.webAppDir.empty()) differs = "webAppDir";
  if (!differs.empty()) {
    throw std::logic_error(
        "TestServer on the shared cluster (CORVEL_TEST_CLUSTER) runs with the "
        "default Config only; this test sets " +
        differs);
  }
  GameStore::Settings settings;
  settings.randomSeed = config.randomSeed;
  settings.now = [] { return std::chrono::system_clock::now(); };
  settings.freeDrawsPerDay = config.freeDrawsPerDay;
  // The callback is copied under the lock and called after it is released. It may therefore call
  // SetCheckpoint or LogLines itself; with the non-recursive mutex still held, SetCheckpoint would
  // deadlock.
  settings.checkpoint = [this](std::string_view step) {
    std::function<void(std::string_view)> checkpoint;
    {
      std::lock_guard lock(mutex_);
      checkpoint = checkpoint_;
    }
    if (checkpoint) checkpoint(step);
  };
  // If this throws, cluster_ stays empty and Start may be tried again.
  cluster_ = std::make_unique<TestCluster>(std::move(settings));
}

void TestServer::Start(const std::filesystem::path& dataDir, const Config& config) {
  if (server_ || cluster_) throw std::logic_error("TestServer::Start called twice without Stop");
  // The data directory is not used on the cluster, and dataDir_ stays as it was.
  if (TestCluster::Wanted()) return StartOnCluster(config);
  // Only a directory made up here is deleted by Stop; one passed in remains the caller's.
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
  // The address is tied to the directory, so a test that stops and starts again on its own
  // directory gets the same database and its rows back.
  options.database = TestDatabase::AddressFor(dataDir_);
  options.port = 0;
  options.cards = config.cards;
  options.randomSeed = config.randomSeed;
  options.deepLinkScheme = config.deepLinkScheme;
  options.appVersion = config.appVersion;
  options.devGoogleSignIn = config.devGoogleSignIn;
  options.freeDrawsPerDay = config.freeDrawsPerDay;
  options.limits = config.limits;
  options.webAppDir = config.webAppDir;
  // As on the cluster, the lock is released before the call, so the callback may use Now, SetNow
  // or LogLines without deadlock.
  options.checkpoint = [this](std::string_view step) {
    std::function<void(std::string_view)> checkpoint;
    {
      std::lock_guard lock(mutex_);
      checkpoint = checkpoint_;
    }
    if (checkpoint) checkpoint(step);
  };
  // Asks for the time at each call, so SetNow takes effect at the server's next look at the clock.
  options.now = [this] { return Now(); };
  options.log = [this](std::string_view line) {
    std::lock_guard lock(mutex_);
    log_.emplace_back(line);
  };
  server_ = std::make_unique<CorvelServer>(std::move(options));
  // Binding happens on the calling thread, so an exception from it would reach the test; one
  // escaping from thread_ would end the process.
  server_->Bind();
  // The thread holds a bare pointer, so the server must outlive it; Stop joins before it destroys
  // the server.
  thread_ = std::thread([server = server_.get()] { server->Run(); });
  server_->WaitUntilRunning();
}

void TestServer::Stop() {
  // Drops only this test's connection; the shared processes run on. With neither kind started the
  // rest is skipped, so a second Stop, or the destructor after Stop, does nothing.
  cluster_.reset();
  if (!server_) return;
  server_->Stop();
  // Run has to return before the server is destroyed, and the files and the database go only after
  // that, when the server no longer uses them.
  if (thread_.joinable()) thread_.join();
  server_.reset();
  if (ownsDataDir_) {
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
    TestDatabase::Forget(dataDir_);
  }
}

int TestServer::Port() const {
  // Without a cluster this dereferences server_, so this and the accessors below are valid only
  // between Start and Stop.
  return cluster_ ? cluster_->Port() : server_->Port();
}
std::filesystem::path TestServer::CaFile() const {
  return cluster_ ? cluster_->CaFile() : server_->CaFile();
}
std::string TestServer::ApiBase() const {
  return cluster_ ? cluster_->ApiBase() : server_->ApiBase();
}
std::string TestServer::WebHost() const {
  return cluster_ ? cluster_->WebHost() : server_->WebHost();
}
std::string TestServer::ImageHost() const {
  return cluster_ ? cluster_->ImageHost() : server_->ImageHost();
}
GameStore& TestServer::Store() {
  return cluster_ ? cluster_->Store() : server_->Store();
}

std::chrono::system_clock::time_point TestServer::Now() const {
  if (cluster_) return std::chrono::system_clock::now();
  std::lock_guard lock(mutex_);
  return now_;
}

void TestServer::SetNow(std::chrono::system_clock::time_point now) {
  // Throws so that a test relying on a moved clock fails at once and does not carry on in real
  // time.
  if (cluster_) {
    throw std::logic_error(
        "TestServer::SetNow on the shared cluster (CORVEL_TEST_CLUSTER): its processes keep real "
        "time");
  }
  std::lock_guard lock(mutex_);
  now_ = now;
}

void TestServer::SetCheckpoint(std::function<void(std::string_view step)> checkpoint) {
  // A step that has already copied the old callback still finishes with it; later steps see the
  // new one.
  std::lock_guard lock(mutex_);
  checkpoint_ = std::move(checkpoint);
}

std::vector<std::string> TestServer::LogLines() const {
  if (cluster_) return cluster_->LogLines();
  // Returns a copy, so the test can go through the lines while the server adds more.
  std::lock_guard lock(mutex_);
  return log_;
}

}  // namespace Corvel::Server
