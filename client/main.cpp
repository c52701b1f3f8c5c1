// corvel: the client. Opens the SDL window by default when a display exists; --headless runs the
// same frame loop on a virtual clock; --automation reads driver commands from stdin and answers on
// stdout (logs go to stderr). A deep link as the argument goes to the instance already running
// with the same cache directory, if there is one; else this instance starts and delivers it.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "client/AppHost.h"
#include "client/frame/CommandLine.h"
#include "platform/os/CacheDirectory.h"
#include "platform/os/DeepLinkForwarder.h"
#include "platform/os/DeepLinkSocket.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto cl = Corvel::Application::CommandLine::Parse(args);
  if (cl.help) {
    std::fputs(Corvel::Application::CommandLine::Usage().c_str(), stdout);
    return 0;
  }
  if (!cl.error.empty()) {
    std::fprintf(stderr, "corvel: %s\n", cl.error.c_str());
    return 2;
  }
  cl.ApplySettings();
  if (std::string why = cl.LinkError(); !why.empty()) {
    std::fprintf(stderr, "corvel: %s\n", why.c_str());
    return 2;
  }
  if (!cl.link.empty()) {
    // A link for an instance that is already running: hand it over and stop here.
    std::string socket;
    try {
      socket = Platform::DeepLinkSocket::PathFor(Platform::CacheDirectory::Path());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "corvel: %s; starting a new instance for the link\n", e.what());
    }
    try {
      if (!socket.empty() && Platform::DeepLinkForwarder::Forward(socket, cl.link) ==
                                 Platform::DeepLinkForwarder::Result::Forwarded) {
        std::fprintf(stderr, "corvel: the link was handed to the running instance\n");
        return 0;
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "corvel: %s\n", e.what());
      return 1;
    }
  }
  return Corvel::AppHost::Run(cl);
}
