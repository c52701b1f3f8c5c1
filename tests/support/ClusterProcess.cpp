/*
 * Runs scripts/cluster as a child process for tests that need several servers behind one port. The
 * constructor picks a port, forks the script with its output going to files in a temporary
 * directory, and polls the stderr file until the script reports that it is ready. It then reads
 * the CA file, the servers' pids and ports, and the database details out of that text, so the
 * script's wording and these patterns must change together. The destructor stops the script before
 * it deletes the directory.
 */
#include "tests/support/ClusterProcess.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace Corvel::Testing {

namespace {

// A file that does not exist yet reads as empty text, which the start-up loop relies on: it may
// look before the child has created its stderr file.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Returns an empty string when both programs are found, otherwise one sentence naming what is
// absent, with "; " between the parts.
std::string ClusterProcess::Missing() {
  std::string missing;
  bool initdb = false;
  std::error_code ignored;
  if (std::filesystem::is_directory("/usr/lib/postgresql", ignored)) {
    // Each PostgreSQL version has its own folder here, so one initdb under any of them is enough.
    for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored))
      initdb = initdb || std::filesystem::exists(version.path() / "bin" / "initdb", ignored);
  }
  if (!initdb) missing += "PostgreSQL is not installed (no initdb under /usr/lib/postgresql)";
  if (!std::filesystem::exists("/usr/sbin/nginx", ignored) &&
      !std::filesystem::exists("/usr/bin/nginx", ignored)) {
    if (!missing.empty()) missing += "; ";
    missing += "nginx is not installed";
  }
  if (!missing.empty()) missing += "; scripts/install-deps installs both";
  return missing;
}

// The port in `address` is left at 0, which makes the kernel choose a free one; getsockname then
// reads the choice back. The socket is closed before returning so that the script can bind the
// port itself.
int ClusterProcess::FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot find a free port on 127.0.0.1");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

ClusterProcess::ClusterProcess(Options options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "corvel-cluster-run-XXXXXX");
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary directory in " + pattern);
  dir_ = pattern;
  port_ = FreePort();
  std::vector<std::string> args{"bash", std::string(CORVEL_SOURCE_DIR) + "/scripts/cluster",
                                "--processes", std::to_string(options.processes), "--port",
                                std::to_string(port_)};
  // The caller's arguments follow the fixed ones.
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::string out = (dir_ / "stdout").string();
  std::string err = (dir_ / "stderr").string();

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot start scripts/cluster: fork failed");
  if (pid_ == 0) {
    int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, 0);
    ::setenv("CORVEL_SERVER_BIN", CORVEL_SERVER_EXE, 1);
    // The test may block signals for its threads; the script must see SIGTERM.
    sigset_t none;
    // A signal mask survives both fork and exec. With SIGTERM still blocked, the destructor's
    // request to stop would stay pending until its minute ran out.
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvp("bash", argv.data());
    ::_exit(127);
  }

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // The file is read afresh every 50 ms, for up to two minutes.
  while (ReadAll(dir_ / "stderr").find("scripts/cluster: ready") == std::string::npos) {
    int status = 0;
    // WNOHANG makes this a look without waiting. It also catches a failed exec, where the child
    // leaves with 127.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      throw std::runtime_error("scripts/cluster stopped before it was ready:\n" + Errors());
    }
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("scripts/cluster was not ready within two minutes:\n" + Errors());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  std::string flags = ReadAll(dir_ / "stdout");
  std::smatch match;
  if (std::regex_search(flags, match, std::regex("--ca-file (\\S+)"))) caFile_ = match[1].str();
  // The matches and iterators below point into this string, so it has to be a named copy that
  // outlives them.
  std::string log = Errors();
  // A line such as "scripts/cluster: server 1 pid 4242 port 8101" becomes the backend {4242,
  // 8101}. Backends are kept in the order they appear in the log.
  static const std::regex kServer(R"(scripts/cluster: server \d+ pid (\d+) port (\d+))");
  for (std::sregex_iterator it(log.begin(), log.end(), kServer), end; it != end; ++it)
    backends_.push_back({static_cast<pid_t>(std::stol((*it)[1].str())), std::stoi((*it)[2].str())});
  // Not required for a valid start: without this line both members keep their initial values.
  if (std::regex_search(log, match, std::regex("PostgreSQL: (\\S+); logs in (\\S+)"))) {
    database_ = match[1].str();
    logDir_ = match[2].str();
  }
  // With `processes` at 3, exactly three server lines must have been found, as well as the CA
  // file.
  if (caFile_.empty() || backends_.size() != static_cast<std::size_t>(options.processes))
    throw std::runtime_error("scripts/cluster printed an unexpected start-up:\n" + flags + log);
}

// waitpid returns 0 while the script is still running, so the loop ends as soon as it has been
// reaped. After a minute SIGKILL is sent, and the blocking waitpid collects the child so that no
// zombie stays behind.
ClusterProcess::~ClusterProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string ClusterProcess::WebHost() const {
  return "https://" + ImageHost() + "/";
}

std::string ClusterProcess::ImageHost() const {
  return "127.0.0.1:" + std::to_string(port_);
}

// Read from the file at each call, so it includes what the script has written since the start.
std::string ClusterProcess::Errors() const {
  return ReadAll(dir_ / "stderr");
}

}  // namespace Corvel::Testing
