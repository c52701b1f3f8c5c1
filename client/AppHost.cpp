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
#include "platform/automation/PageDriver.h"
#include "platform/automation/StoreOperation.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/CryptoStartUp.h"
#include "platform/net/HttpClient.h"
#include "platform/os/Browser.h"
#include "platform/os/CacheDirectory.h"
#include "platform/os/DeepLinkListener.h"
#include "platform/os/DeepLinkReceiver.h"
#include "platform/os/DeepLinkSocket.h"
#include "platform/os/LocalClock.h"
#include "platform/os/StopSignals.h"
#include "platform/os/store/Purchasing.h"
#include "platform/os/store/SandboxStore.h"
#include "platform/render/FontError.h"
#include "platform/render/FontLookup.h"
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
  // And between frames, while a paced loop waits for the next one: an answer is taken in as it
  // arrives, and the next request of the HTTP client's sequence (the card pictures) leaves then.
  engine.SetIdleWait([](std::chrono::steady_clock::time_point due) {
    Platform::HttpClient::Default().PollUntil(due);
  });
  if (engine.Clock() == Platform::Engine::ClockMode::Virtual) {
    Platform::LocalClock::SetTimeSource([&engine] { return engine.TimeMicros(); });
  }
}

std::shared_ptr<Platform::SandboxStore> AppHost::InstallStore(Platform::Engine& engine,
                                                              bool window) {
  const auto mode =
      window ? Platform::SandboxStore::Mode::Sheet : Platform::SandboxStore::Mode::Automatic;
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

// Headless without a driver nothing taps, so say on stderr where the app waits (each screen it
// comes to) and hand over in full each page it would have opened in a browser: the user is the
// one who opens it, and its last link comes back into the app through `corvel <link>`.
void AddHeadlessNotices(Platform::Engine& engine) {
  engine.AddPump([&engine, screens = std::vector<std::string>(), urls = std::size_t(0),
                  hinted = false]() mutable {
    if (std::vector<std::string> now = engine.LoadedSceneNames(); now != screens) {
      screens = std::move(now);
      std::string names;
      for (const std::string& name : screens) names += (names.empty() ? "'" : ", '") + name + "'";
      std::fprintf(stderr, "corvel: headless: on screen %s%s\n", names.c_str(),
                   hinted ? ""
                          : "; nothing taps here, so the app waits there: for a window run it "
                            "where there is a display (or under xvfb-run -a with a VNC viewer), "
                            "or drive it with --automation");
      hinted = true;
    }
    const std::vector<std::string> opened = Platform::Browser::OpenedUrls();
    for (; urls < opened.size(); ++urls) {
      std::fprintf(stderr,
                   "corvel: headless: no browser is opened; open this page yourself:\n  %s\n"
                   "then hand its last link (%s://...) back with: corvel <link>\n",
                   opened[urls].c_str(), Platform::Settings::Get("deep_link_scheme").c_str());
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
  // Every mode draws text (the headless one for screenshots): settle the font before anything else.
  try {
    std::string note;
    Platform::Settings::Set("font",
                            Platform::FontLookup::Resolve(Platform::Settings::Get("font"), note));
    if (!note.empty()) std::fprintf(stderr, "corvel: %s\n", note.c_str());
  } catch (const Platform::FontError& e) {
    std::fprintf(stderr, "corvel: %s\n", e.what());
    return 1;
  }
  // OpenSSL starts up on a worker meanwhile (the HTTP client and the deep link socket's name need
  // it); waited for when this function returns.
  const std::future<void> crypto = Platform::CryptoStartUp::Begin();
  // Ctrl-C and SIGTERM end the app as a normal quit does; the driver's stdin reads end with them.
  Platform::StopSignals::Install(cl.automation);
  int code = 0;
  // A font that passed the first look but fails where it is opened ends the app with its message.
  try {
    // The driver decides how time passes, so it always runs on the virtual clock.
    const bool virtualClock = cl.automation || !window;
    Platform::Engine engine(virtualClock ? Platform::Engine::ClockMode::Virtual
                                         : Platform::Engine::ClockMode::Real);
    Configure(engine);
    engine.AddPump([&engine] {
      if (Platform::StopSignals::Received() != 0 && !engine.IsQuitting()) {
        Platform::Log::Warning(
            std::string("quitting on ") +
            (Platform::StopSignals::Received() == SIGINT ? "SIGINT" : "SIGTERM"));
        engine.SendQuit();
      }
    });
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
      // Pictures released before the first screenshot must still be drawable. Its font is checked
      // meanwhile and settled after the first frame.
      Platform::Screenshot::Prepare();
    }
    // Building the HTTP client starts parsing the trust store (tens of milliseconds) on a worker
    // thread, so it is ready by the first request and neither start-up nor a frame waits for it.
    Platform::HttpClient::Default();
    Application::ScreenFailureNotice::Watch(
        engine, engine.LoadScene("login", Platform::LoadSceneMode::Replace));
    if (cl.automation) {
      engine.Frame();
      if (!window) Platform::Screenshot::Settle();
      Platform::Driver driver(engine);
      ConfigureDriver(driver);
      code = driver.Run(std::cin, std::cout);
    } else if (window) {
      // In the browser the page's JavaScript may drive the app (corvel.automation).
      Platform::PageDriver::Offer(engine, ConfigureDriver);
      code = Platform::RunWindowLoop(engine);
    } else {
      AddHeadlessNotices(engine);
      engine.Frame();
      Platform::Screenshot::Settle();
      // Headless without a driver: run on, paced like a 60 Hz display.
      auto next = std::chrono::steady_clock::now();
      while (!engine.IsQuitting()) {
        engine.Frame();
        next += std::chrono::microseconds(16667);
        engine.WaitForNextFrame(next);
      }
    }
    engine.SendQuit();
    engine.SetRenderer(nullptr);
    // The clock must stop reading this engine's time before the engine goes.
    Platform::LocalClock::SetTimeSource(nullptr);
  } catch (const Platform::FontError& e) {
    std::fprintf(stderr, "corvel: %s\n", e.what());
    code = 1;
  }
  // A quit asked by a signal ends by that signal, now that everything is closed.
  Platform::StopSignals::Finish();
  return code;
}

}  // namespace Corvel
