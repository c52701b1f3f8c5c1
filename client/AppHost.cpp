#include "client/AppHost.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "client/ClientComponents.h"
#include "platform/automation/Driver.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/os/LocalClock.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiSystems.h"

namespace Corvel {

void AppHost::Configure(Platform::Engine& engine) {
  engine.SetScreensDirectory(Platform::Settings::Get("screens"));
  Platform::RegisterUiComponents(engine.Registry());
  RegisterClientComponents(engine.Registry());
  Platform::UiSystems::Install(engine);
  // The network moves forward once per frame, just before routines look at their requests.
  engine.AddPump([] { Platform::HttpClient::Default().Step(); });
  if (engine.Clock() == Platform::Engine::ClockMode::Virtual) {
    Platform::LocalClock::SetTimeSource([&engine] { return engine.TimeMicros(); });
  }
}

void AppHost::ConfigureDriver(Platform::Driver&) {}

int AppHost::Run(const Application::CommandLine& cl) {
  bool headless = cl.headless || (cl.automation && !cl.window);
  if (!headless) {
    // The window arrives with the renderer; until then, say so instead of pretending.
    std::fprintf(stderr,
                 "corvel: the window is not available in this build; run with --headless or "
                 "--automation\n");
    return 2;
  }
  int code = 0;
  {
    Platform::Engine engine(Platform::Engine::ClockMode::Virtual);
    Configure(engine);
    engine.LoadScene("login", Platform::LoadSceneMode::Replace);
    engine.Frame();
    if (cl.automation) {
      Platform::Driver driver(engine);
      ConfigureDriver(driver);
      code = driver.Run(std::cin, std::cout);
    } else {
      // Headless without a driver: run on, paced to the virtual clock.
      auto next = std::chrono::steady_clock::now();
      while (!engine.IsQuitting()) {
        engine.Frame();
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
      }
    }
    engine.SendQuit();
    // The clock must stop reading this engine's time before the engine goes.
    Platform::LocalClock::SetTimeSource(nullptr);
  }
  return code;
}

}  // namespace Corvel
