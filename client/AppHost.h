#pragma once
// Builds the app around the engine: settings, component registry, services (HTTP pump, renderer),
// the launch screen, and the chosen loop (automation driver, headless, window).
#include "client/frame/CommandLine.h"

namespace Platform {
class Engine;
class Driver;
}  // namespace Platform

namespace Corvel {

class AppHost {
 public:
  // Everything an engine needs before the first frame: registry, services, screens directory.
  static void Configure(Platform::Engine& engine);
  // Driver operations that the client subsystems provide (deep links, browser, store...).
  static void ConfigureDriver(Platform::Driver& driver);
  static int Run(const Application::CommandLine& cl);
};

}  // namespace Corvel
