/*
 * Keeps an nginx running for the life of one object by calling the script named in
 * CORVEL_TEST_NGINX through the shell. The constructor makes up a state path and passes it to
 * "start"; the destructor passes the same path to "stop" and then deletes it. Wanted must be true
 * before an object is made, because script_ is built straight from the variable.
 */
#include "server/TestProxy.h"

#include <fmt/format.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <stdexcept>

namespace Corvel::Server {

namespace {

// Makes the text a single shell word. A quote inside closes the quoting, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

bool TestProxy::Wanted() {
  const char* script = std::getenv("CORVEL_TEST_NGINX");
  return script != nullptr && *script != '\0';
}

int TestProxy::FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which asks the kernel to choose one; getsockname then
  // tells which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  // Closing gives the port back so that nginx can bind it; nothing reserves it in between.
  if (fd >= 0) ::close(fd);
  if (!ok) throw std::runtime_error("cannot find a free port on 127.0.0.1");
  return ntohs(address.sin_port);
}

TestProxy::TestProxy(const std::filesystem::path& dataDir, const std::vector<int>& backendPorts,
                     int port)
    : script_(std::getenv("CORVEL_TEST_NGINX")) {
  std::random_device random;
  state_ = std::filesystem::temp_directory_path() /
           fmt::format("corvel-test-nginx-{:08x}{:08x}", random(), random());
  // The workers run as the test itself does, like the servers in this process, so that they
  // read the pictures in a data directory only the test may enter.
  const passwd* self = ::getpwuid(::geteuid());
  std::string command = fmt::format("CORVEL_NGINX_USER={} bash {} start {} {} {}",
                                    Quoted(self ? self->pw_name : "root"), Quoted(script_),
                                    Quoted(state_.string()), Quoted(dataDir.string()), port);
  for (int backend : backendPorts) command += fmt::format(" 127.0.0.1:{}", backend);
  if (std::system(command.c_str()) != 0) {
    std::error_code ignored;
    // A constructor that throws gets no destructor call, so the state directory is removed here.
    std::filesystem::remove_all(state_, ignored);
    throw std::runtime_error("cannot start nginx in front of the test servers: " + command);
  }
}

TestProxy::~TestProxy() {
  std::string command = fmt::format("bash {} stop {}", Quoted(script_), Quoted(state_.string()));
  // The exit status is dropped and the removal below uses the error_code form, since a destructor
  // must not throw.
  [[maybe_unused]] int status = std::system(command.c_str());
  std::error_code ignored;
  std::filesystem::remove_all(state_, ignored);
}

}  // namespace Corvel::Server
