// corvel-server: the reference server. Prints the client flags for its addresses and its CA
// certificate on stdout, logs to stderr, and stops cleanly on Ctrl-C or SIGTERM.
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "server/CorvelServer.h"
#include "server/ServerOptions.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = Corvel::Server::ServerOptions::Parse(args, error);
  if (!options) {
    std::cerr << error << '\n';
    return 2;
  }
  // Every connection is a descriptor: take all the system allows, and keep the connection limit
  // below it (with room for the database, the pictures and the log), so that the limit, not a
  // failing accept, is what a flood meets.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur > 128) {
      options->limits.maxConnections = std::min<std::size_t>(
          options->limits.maxConnections, static_cast<std::size_t>(files.rlim_cur - 128));
    }
  }
  // Signals are taken by sigwait below, never by a request thread in the middle of a write.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  try {
    Corvel::Server::CorvelServer server(std::move(*options));
    server.Bind();
    for (const auto& line : server.AddressLines()) std::cout << line << '\n';
    std::cout.flush();
    std::thread serving([&server] { server.Run(); });
    server.WaitUntilRunning();
    int received = 0;
    sigwait(&signals, &received);
    std::cerr << "stopping (signal " << received << ")\n";
    server.Stop();
    serving.join();
  } catch (const std::exception& e) {
    std::cerr << "corvel-server: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
