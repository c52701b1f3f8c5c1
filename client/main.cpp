// corvel: the client. Opens the SDL window by default when a display exists; --headless runs the
// same frame loop on a virtual clock; --automation reads driver commands from stdin and answers on
// stdout (logs go to stderr).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "client/AppHost.h"
#include "client/frame/CommandLine.h"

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
  return Corvel::AppHost::Run(cl);
}
