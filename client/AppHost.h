#pragma once
// Builds the app around the engine: settings, component registry, services (HTTP pump, renderer,
// the store), the launch screen, and the chosen loop (automation driver, headless, window).
//
// The store: Run installs the sandbox store as the device's purchasing service before the first
// frame, so client code reaches it with Platform::Purchasing::Initialize(listener, config)
// (platform/os/store/Purchasing.h) and never names the sandbox. In the window it asks through its
// purchase sheet; headless purchases complete; the automation decides with the "store" op.
#include <memory>

#include "client/frame/CommandLine.h"

namespace Platform {
class Engine;
class Driver;
class SandboxStore;
}  // namespace Platform

namespace Corvel {

class AppHost {
 public:
  // Everything an engine needs before the first frame: registry, services, screens directory.
  static void Configure(Platform::Engine& engine);
  // Builds the sandbox store from the settings ("store", "store_products", the cache directory)
  // and installs it as Platform::Purchasing's service. `window`: ask through the purchase sheet.
  // The caller uninstalls it and drops it before the engine goes.
  static std::shared_ptr<Platform::SandboxStore> InstallStore(Platform::Engine& engine, bool window);
  // Driver operations that the client subsystems provide (screenshot, store...).
  static void ConfigureDriver(Platform::Driver& driver);
  static int Run(const Application::CommandLine& cl);
};

}  // namespace Corvel
