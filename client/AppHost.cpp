#include "client/AppHost.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "client/ClientComponents.h"
#include "client/dialogs/RoutineFailureAlert.h"
#include "client/frame/ScreenFailureNotice.h"
#include "platform/automation/Driver.h"
#include "platform/automation/StoreOperation.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/os/Browser.h"
#include "platform/os/CacheDirectory.h"
#include "platform/os/DeepLinkListener.h"
#include "platform/os/DeepLinkReceiver.h"
#include "platform/os/DeepLinkSocket.h"
#include "platform/os/LocalClock.h"
#include "platform/os/store/Purchasing.h"
#include "platform/os/store/SandboxStore.h"
#include "platform/render/headless/Screenshot.h"
#include "platform/render/sdl/SdlWindow.h"
#include "platform/render/sdl/WindowLoop.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiSystems.h"

namespace Corvel {

void AppHost::Configure(Platform::Engine& engine) {
  engine.SetScreensDirectory(Platform::Settings::Get("screens"));
  Platform::RegisterUiComponents(engine.Registry());
  RegisterClientComponents(engine.Registry());
  Platform::UiSystems::Install(engine);
  Application::Manager::RoutineFailureAlert::Install(engine);
  // The network moves forward once per frame, just before routines look at their requests.
  engine.AddPump([] { Platform::HttpClient::Default().Step(); });
  if (engine.Clock() == Platform::Engine::ClockMode::Virtual) {
    Platform::LocalClock::SetTimeSource([&engine] { return engine.TimeMicros(); });
  }
}

std::shared_ptr<Platform::SandboxStore> AppHost::InstallStore(Platform::Engine& engine,
                                                              bool window) {
  const auto mode = window ? Platform::SandboxStore::Mode::Sheet
                           : Platform::SandboxStore::Mode::Automatic;
  Platform::SandboxStore::Options options;
  try {
    options = Platform::SandboxStore::OptionsFromSettings(mode);
  } catch (const std::exception& e) {
    // Without a cache directory nothing can be kept; the store still runs for this session.
    Platform::Log::Error(std::string("store: unfinished purchases are not kept: ") + e.what());
    options.mode = mode;
    if (std::string store = Platform::Settings::Get("store"); !store.empty()) {
      options.storeName = store;
    }
  }
  if (!Platform::SandboxStore::IsKnownStore(options.storeName)) {
    Platform::Log::Error("store: the sandbox cannot play \"" + options.storeName +
                         "\"; set --store to GooglePlay or AppleAppStore (initialization fails "
                         "until then)");
  }
  auto store = std::make_shared<Platform::SandboxStore>(engine, std::move(options));
  Platform::Purchasing::Install(store);
  return store;
}

void AppHost::ConfigureDriver(Platform::Driver& driver) {
  auto store = std::dynamic_pointer_cast<Platform::SandboxStore>(Platform::Purchasing::Service());
  if (store) driver.AddOperation("store", Platform::StoreOperation(store));
  driver.AddOperation("screenshot", [](const nlohmann::json& cmd) -> nlohmann::json {
    auto file = cmd.find("file");
    if (file == cmd.end() || !file->is_string() || file->get<std::string>().empty()) {
      return {{"ok", false}, {"error", "missing string argument \"file\""}};
    }
    try {
      Platform::Screenshot::Capture(*Platform::Engine::Current(), file->get<std::string>());
    } catch (const std::exception& e) {
      return {{"ok", false}, {"error", e.what()}};
    }
    return {{"ok", true}, {"file", *file}};
  });
}

namespace {

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// The instance socket that later `corvel <link>` processes forward to. Without it the app still
// runs; it only cannot hear forwarded links.
std::unique_ptr<Platform::DeepLinkListener> ListenForLinks() {
  try {
    auto listener = std::make_unique<Platform::DeepLinkListener>(
        Platform::DeepLinkSocket::PathFor(Platform::CacheDirectory::Path()));
    if (listener->Listen() == Platform::DeepLinkListener::Status::AnotherInstance) {
      Platform::Log::Warning(
          "deep links: another instance with this cache directory is running "
          "and receives the forwarded links; use another --cache-dir");
      return nullptr;
    }
    return listener;
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("deep links: ") + e.what());
    return nullptr;
  }
}

// Once a frame: openers the browser started that have exited; from the second frame on (so the
// screens that wait for links are there), the link of the command line, then forwarded links.
void AddLinkPump(Platform::Engine& engine, Platform::DeepLinkListener* listener,
                 std::string startLink) {
  engine.AddPump([&engine, listener, startLink = std::move(startLink)]() mutable {
    Platform::Browser::ReapOpeners();
    if (engine.FrameCount() < 2) return;
    if (listener) listener->Poll();
    if (!startLink.empty()) {
      std::string link = std::move(startLink);
      startLink.clear();
      Platform::DeepLinkReceiver::Instance().Deliver(link);
    }
  });
}

}  // namespace

int AppHost::Run(const Application::CommandLine& cl) {
  // The window is the default when a display exists; the driver implies headless unless the
  // window is asked for.
  const bool window = cl.window || (!cl.headless && !cl.automation && HasDisplay());
  if (!window && !cl.headless && !cl.automation) {
    std::fprintf(stderr, "corvel: no display found; running headless (use --window to insist)\n");
  }
  int code = 0;
  {
    // The driver decides how time passes, so it always runs on the virtual clock.
    const bool virtualClock = cl.automation || !window;
    Platform::Engine engine(virtualClock ? Platform::Engine::ClockMode::Virtual
                                         : Platform::Engine::ClockMode::Real);
    Configure(engine);
    // Browser and deep links: the window opens URLs on the desktop, other modes record them.
    Platform::Browser::SetMode(window && !cl.automation ? Platform::Browser::Mode::Launch
                                                        : Platform::Browser::Mode::Record);
    // The store: its own purchase sheet in the window, the automation's "store" op otherwise. It
    // is uninstalled and dropped before the engine it pumps with, on every way out of this block.
    struct InstalledStore {
      std::shared_ptr<Platform::SandboxStore> store;
      ~InstalledStore() {
        Platform::Purchasing::Install(nullptr);
        store.reset();  // finishes its file writes
      }
    } installedStore{InstallStore(engine, window && !cl.automation)};
    std::unique_ptr<Platform::DeepLinkListener> links = ListenForLinks();
    AddLinkPump(engine, links.get(), cl.link);
    std::unique_ptr<Platform::SdlWindow> sdlWindow;
    if (window && cl.automation) {
      try {
        sdlWindow = std::make_unique<Platform::SdlWindow>();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "corvel: cannot open the window: %s\n", e.what());
        return 1;
      }
      engine.SetRenderer(sdlWindow.get());
      Platform::SdlWindow* w = sdlWindow.get();
      engine.AddPump([w, &engine] { w->PumpEvents(engine); });
    } else if (!window) {
      // Pictures released before the first screenshot must still be drawable.
      Platform::Screenshot::Shared();
    }
    // Building the HTTP client starts parsing the trust store (tens of milliseconds) on a worker
    // thread, so it is ready by the first request and neither start-up nor a frame waits for it.
    Platform::HttpClient::Default();
    Application::ScreenFailureNotice::Watch(
        engine, engine.LoadScene("login", Platform::LoadSceneMode::Replace));
    if (cl.automation) {
      engine.Frame();
      Platform::Driver driver(engine);
      ConfigureDriver(driver);
      code = driver.Run(std::cin, std::cout);
    } else if (window) {
      code = Platform::RunWindowLoop(engine);
    } else {
      engine.Frame();
      // Headless without a driver: run on, paced like a 60 Hz display.
      auto next = std::chrono::steady_clock::now();
      while (!engine.IsQuitting()) {
        engine.Frame();
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
      }
    }
    engine.SendQuit();
    engine.SetRenderer(nullptr);
    // The clock must stop reading this engine's time before the engine goes.
    Platform::LocalClock::SetTimeSource(nullptr);
  }
  return code;
}

}  // namespace Corvel
