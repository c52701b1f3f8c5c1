// The collection and the home carousel with the software renderer drawing every frame, over the
// in-process reference server: a user holding 500 different cards (CORVEL_BENCH_HOLDINGS=N for
// N) whose pictures are all in the cache directory.
// - BM_CollectionBuild500/cold: opening the collection until the 500-item list is built and
//   every picture is on its item, with no picture decoded in memory yet (read from disk, decoded
//   off the frame thread); /warm: the same with the pictures decoded already (a second visit).
//   Counters: the longest frame (goal: at most 33 ms), the frames it took.
// - BM_CollectionFrame: one frame of the built collection standing still (the grid filled with
//   card thumbnails), once the drawer has settled on its copies; its floor,
//   BM_CollectionFrameFloor: SDL's software renderer copying the pictures that frame shows,
//   already at their drawn size, with nothing else on the screen. A still frame sends nothing to
//   the renderer; BM_CollectionFrameRedrawn draws the same frame whole each time, as a frame of
//   a screen that moves would.
// - BM_CarouselScrollFrame: one frame of home while the carousel moves (a new scroll position
//   each frame, so every card is rescaled and drawn).
// Each frame's wall time and the frame thread's own CPU time are taken;
// CORVEL_BENCH_NO_RENDER=1 leaves the software renderer out, which tells the app's own work from
// drawing the whole canvas in software.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientComponents.h"
#include "client/api/ApiHttpClient.h"
#include "client/api/UserController.h"
#include "client/cards/CardManager.h"
#include "client/cards/CardTextureLoader.h"
#include "client/frame/SceneLoadRequest.h"
#include "client/home/CollectionsInitializer.h"
#include "client/home/HomeCardPresenter.h"
#include "client/login/GameManager.h"
#include "client/storage/UserAccessToken.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/render/PixelBlend.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiSystems.h"
#include "server/TestServer.h"
#include "tests/support/TempDirectory.h"

namespace {

// The frame thread's own CPU time: on a shared machine the wall time of a frame also counts the
// time the thread waited for a core.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

using Corvel::Application::Manager::CardManager;
using Corvel::Application::Manager::GameManager;
using Corvel::Scripts::Data::Definition::LoadableSceneOption;
using Corvel::Scripts::Domain::CardTextureLoader;
using Clock = std::chrono::steady_clock;

// The user's holdings, one of every card of the catalogue: 500, or CORVEL_BENCH_HOLDINGS.
int Holdings() {
  static const int holdings = [] {
    const char* given = std::getenv("CORVEL_BENCH_HOLDINGS");
    return given && std::atoi(given) > 0 ? std::atoi(given) : 500;
  }();
  return holdings;
}

struct World {
  Corvel::Testing::TempDirectory dir{"home-bench"};
  Corvel::Server::TestServer server;
  std::unique_ptr<Platform::HttpClient> client;
  std::unique_ptr<Platform::Engine> engine;
  std::unique_ptr<Platform::HeadlessRenderer> renderer;

  World() {
    Corvel::Server::TestServer::Config config;
    config.cards = Holdings();
    server.Start(dir.Path() / "server", config);
    std::filesystem::create_directories(dir.Path() / "cache");
    // Every picture cached, as after the preparation's download.
    std::filesystem::copy(server.DataDir() / "pictures" / "cards", dir.Path() / "cache" / "cards",
                          std::filesystem::copy_options::recursive);
    Platform::Settings::Set("cache_dir", (dir.Path() / "cache").string());
    Platform::Settings::Set("api_base", server.ApiBase());
    Platform::Settings::Set("image_host", server.ImageHost());
    Platform::HttpClientOptions options;
    options.caFile = server.CaFile().string();
    client = std::make_unique<Platform::HttpClient>(options);
    Corvel::Scripts::Controller::Core::ApiHttpClient::Use(client.get());
    engine = std::make_unique<Platform::Engine>();
    engine->SetScreensDirectory(std::string(CORVEL_SOURCE_DIR) + "/screens");
    Platform::RegisterUiComponents(engine->Registry());
    Corvel::RegisterClientComponents(engine->Registry());
    Platform::UiSystems::Install(*engine);
    engine->AddPump([this] { client->Step(); });
    // CORVEL_BENCH_NO_RENDER=1 leaves the drawing out, to tell the app's own work from the
    // software renderer's.
    if (!std::getenv("CORVEL_BENCH_NO_RENDER")) {
      renderer = std::make_unique<Platform::HeadlessRenderer>();
      engine->SetRenderer(renderer.get());
    }
    engine->LoadScene("loading", Platform::LoadSceneMode::Replace);
    engine->Frame();

    std::string token = Corvel::Domain::User::UserAccessToken::Generate();
    server.FollowSignInPage(server.WebHost() + "auth/guest?access_token=" + token);
    server.Store().LoginBonus(token);
    GameManager* game = GameManager::Instance();
    bool got = false;
    Corvel::Scripts::Controller::UserController::GetUserRequest(
        [&](std::shared_ptr<Corvel::Scripts::Data::Entity::IUser> u) {
          game->SetLoginUser(u);
          got = true;
        },
        {});
    Until([&] { return got; });
    game->SetHasCompletedPreparation(true);
    GameManager::UpdateLogin();
    GiveEveryCard(game->LoginUser()->Id());
    CardManager::Instance().CardDataUpdateRequest();
    Until([] { return CardManager::Instance().CardList() && !CardManager::Instance().CardList()->empty(); });
  }

  void GiveEveryCard(const std::string& userId) {
    sqlite3* db = nullptr;
    sqlite3_open((server.DataDir() / "corvel.sqlite3").c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    std::string sql = "BEGIN;";
    for (const auto& card : server.Store().Cards()) {
      sql += "INSERT INTO holdings(user_id, card_id, created_at, updated_at) VALUES(" + userId +
             ", '" + card.id + "', '2027-01-01 00:00:00', '2027-01-01 00:00:00');";
    }
    sql += "COMMIT;";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }

  template <class Done>
  void Until(Done done) {
    for (int i = 0; i < 1'000'000 && !done(); ++i) {
      client->Wait(std::chrono::milliseconds(1));
      engine->Frame();
    }
  }

  // Loads the screen with the overlay and steps until `done`, timing every frame.
  struct Timing {
    double longestWallMs = 0;
    double longestCpuMs = 0;
    int frames = 0;
  };
  // `done` is asked only once the outgoing screen is gone: Google Benchmark runs a benchmark
  // more than once, and the screen being replaced may be the same screen, whose objects would
  // otherwise meet `done` and then die during the timed frames.
  template <class Done>
  Timing OpenAndTime(LoadableSceneOption option, Done done) {
    std::vector<Platform::Weak<Platform::GameObject>> outgoing;
    for (Platform::Scene* scene : engine->Scenes()) {
      for (const auto& root : scene->Roots()) outgoing.emplace_back(root.get());
    }
    auto replaced = [&] {
      for (const auto& o : outgoing) {
        if (o.Get()) return false;
      }
      return true;
    };
    Corvel::Scripts::Domain::SceneLoadRequest(option, true).LoadScene();
    Timing t;
    for (int i = 0; i < 1'000'000 && !(replaced() && done()); ++i) {
      auto start = Clock::now();
      double cpu = ThreadCpuMs();
      engine->Frame();
      t.longestCpuMs = std::max(t.longestCpuMs, ThreadCpuMs() - cpu);
      t.longestWallMs = std::max(
          t.longestWallMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      ++t.frames;
    }
    return t;
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void ForgetPictures(World& w) {
  if (CardTextureLoader* loader = CardTextureLoader::Instance()) {
    Platform::Destroy(loader->Owner());
    w.engine->Frame();
  }
}

void BM_CollectionBuild500(benchmark::State& state) {
  World& w = TheWorld();
  const bool warm = state.range(0) == 1;
  World::Timing worst;
  for (auto _ : state) {
    state.PauseTiming();
    w.OpenAndTime(LoadableSceneOption::Home, [&] {
      return w.engine->FindComponent<Corvel::Presentation::Presenter::Card::HomeCardPresenter>() !=
             nullptr;
    });
    if (!warm) ForgetPictures(w);
    state.ResumeTiming();
    World::Timing t = w.OpenAndTime(LoadableSceneOption::Holder, [&] {
      auto* screen = w.engine->FindComponent<Corvel::Application::CollectionsInitializer>();
      CardTextureLoader* loader = CardTextureLoader::Instance();
      return screen && screen->BuildCount() == 1 && !screen->IsBuilding() && loader &&
             loader->PendingCount() == 0;
    });
    worst.longestWallMs = std::max(worst.longestWallMs, t.longestWallMs);
    worst.longestCpuMs = std::max(worst.longestCpuMs, t.longestCpuMs);
    worst.frames = t.frames;
  }
  state.counters["longest_frame_ms"] = worst.longestWallMs;
  state.counters["longest_frame_cpu_ms"] = worst.longestCpuMs;
  state.counters["frames"] = worst.frames;
  state.counters["holdings"] = Holdings();
}
BENCHMARK(BM_CollectionBuild500)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opens the collection and steps until its grid is built, every picture is on its item and the
// drawer has settled on its copies (every thumbnail has held its size long enough).
void SettleCollection(World& w) {
  w.OpenAndTime(LoadableSceneOption::Home, [&] {
    return w.engine->FindComponent<Corvel::Presentation::Presenter::Card::HomeCardPresenter>() !=
           nullptr;
  });
  w.OpenAndTime(LoadableSceneOption::Holder, [&] {
    auto* screen = w.engine->FindComponent<Corvel::Application::CollectionsInitializer>();
    CardTextureLoader* loader = CardTextureLoader::Instance();
    return screen && !screen->IsBuilding() && screen->BuildCount() >= 1 && loader &&
           loader->PendingCount() == 0;
  });
  for (int i = 0; i < 30; ++i) w.engine->Frame();
}

// `redraw`: the output is taken as lost before each frame, so the frame is drawn whole even
// though nothing changed (what each frame of a screen that moves costs).
void CollectionFrame(benchmark::State& state, bool redraw) {
  World& w = TheWorld();
  SettleCollection(w);
  double longest = 0;
  int repainted = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    if (redraw && w.renderer) w.renderer->Drawer().Invalidate();
    w.engine->Frame();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (w.renderer && w.renderer->Drawer().LastFrame().repainted) ++repainted;
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["repainted"] = benchmark::Counter(repainted, benchmark::Counter::kAvgIterations);
  if (w.renderer) {
    const Platform::FrameStats& f = w.renderer->Drawer().LastFrame();
    state.counters["draw_calls"] = f.drawCalls;
    state.counters["exact_size_draws"] = f.exactCopyDraws;
    state.counters["objects_walked"] = f.objectsWalked;
  }
}

void BM_CollectionFrame(benchmark::State& state) {
  CollectionFrame(state, false);
}
BENCHMARK(BM_CollectionFrame)->Unit(benchmark::kMillisecond);

void BM_CollectionFrameRedrawn(benchmark::State& state) {
  CollectionFrame(state, true);
}
BENCHMARK(BM_CollectionFrameRedrawn)->Unit(benchmark::kMillisecond);

// The whole output pixels of every card picture of the settled collection that its grid's
// viewport shows (wholly or in part), and the viewport's own pixels.
struct VisiblePictures {
  SDL_Rect viewport{0, 0, 0, 0};
  std::vector<SDL_Rect> pictures;
};

VisiblePictures FindVisiblePictures(World& w) {
  VisiblePictures out;
  auto* scroll = w.engine->FindComponent<Platform::ScrollRect>();
  if (!scroll || !scroll->Content() || !w.renderer) return out;
  const Platform::Letterbox& box = w.renderer->Drawer().CurrentLetterbox();
  auto pixels = [&](const Platform::Rect& world) {
    const Platform::Rect o = box.ToOutput(world);
    const int x0 = int(std::lround(o.x)), y0 = int(std::lround(o.y));
    return SDL_Rect{x0, y0, int(std::lround(o.x + o.w)) - x0, int(std::lround(o.y + o.h)) - y0};
  };
  out.viewport = pixels(scroll->Viewport()->WorldRect());
  Platform::GameObject* content = scroll->Content();
  for (std::size_t i = 0; i < content->ChildCount(); ++i) {
    Platform::GameObject* item = content->Child(i);
    Platform::GameObject* picture = item->FindChild("Picture");
    if (!item->ActiveSelf() || !picture) continue;
    const SDL_Rect at = pixels(picture->WorldRect());
    SDL_Rect shown;
    if (SDL_IntersectRect(&at, &out.viewport, &shown)) out.pictures.push_back(at);
  }
  return out;
}

// The floor of BM_CollectionFrame: on an output of the same size, the canvas filled and SDL's
// software renderer copying the pictures the collection shows, already at their drawn size and
// opaque, clipped to the grid's viewport; nothing else on the screen and nothing in the way.
void BM_CollectionFrameFloor(benchmark::State& state) {
  World& w = TheWorld();
  SettleCollection(w);
  const VisiblePictures visible = FindVisiblePictures(w);
  if (visible.pictures.empty()) {
    state.SkipWithError("no card picture is shown (drawing left out, or the grid is empty)");
    return;
  }
  const int width = w.renderer->Width(), height = w.renderer->Height();
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  std::vector<SDL_Texture*> textures;
  for (std::size_t i = 0; i < visible.pictures.size(); ++i) {
    const SDL_Rect& at = visible.pictures[i];
    std::vector<std::uint8_t> pixels(std::size_t(at.w) * std::size_t(at.h) * 4);
    for (std::size_t p = 0; p < pixels.size(); p += 4) {
      pixels[p] = std::uint8_t(i * 7 + p);
      pixels[p + 1] = std::uint8_t(i * 13);
      pixels[p + 2] = std::uint8_t(p / 64);
      pixels[p + 3] = 255;
    }
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, at.w, at.h);
    SDL_UpdateTexture(t, nullptr, pixels.data(), at.w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    textures.push_back(t);
  }
  for (auto _ : state) {
    // The canvas filled as the drawer fills it: straight into the surface, keeping its pixels in
    // the cache (SDL's own fill writes around it, and every copy then reads them from memory).
    Platform::PixelBlend::Fill(static_cast<std::uint32_t*>(surface->pixels),
                               std::size_t(surface->pitch) / 4, width, height,
                               SDL_MapRGBA(surface->format, 244, 241, 234, 255));
    SDL_RenderSetClipRect(renderer, &visible.viewport);
    for (std::size_t i = 0; i < textures.size(); ++i) {
      SDL_RenderCopy(renderer, textures[i], nullptr, &visible.pictures[i]);
    }
    SDL_RenderFlush(renderer);
  }
  state.counters["visible_thumbnails"] = double(visible.pictures.size());
  state.counters["thumbnail_w"] = visible.pictures.front().w;
  state.counters["thumbnail_h"] = visible.pictures.front().h;
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_CollectionFrameFloor)->Unit(benchmark::kMillisecond);

void BM_CarouselScrollFrame(benchmark::State& state) {
  World& w = TheWorld();
  using Corvel::Presentation::Presenter::Card::HomeCardPresenter;
  w.OpenAndTime(LoadableSceneOption::Home, [&] {
    auto* carousel = w.engine->FindComponent<HomeCardPresenter>();
    CardTextureLoader* loader = CardTextureLoader::Instance();
    return carousel && carousel->CardObjects().size() == 10 && loader && loader->PendingCount() == 0;
  });
  auto* scroll = w.engine->FindComponent<Platform::ScrollRect>();
  double longest = 0;
  double longestCpu = 0;
  int frame = 0;
  for (auto _ : state) {
    float x = float(frame % 120) / 120.0f;
    scroll->SetNormalizedPosition({x, 0});
    auto start = Clock::now();
    double cpu = ThreadCpuMs();
    w.engine->Frame();
    longestCpu = std::max(longestCpu, ThreadCpuMs() - cpu);
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    ++frame;
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["longest_frame_cpu_ms"] = longestCpu;
}
BENCHMARK(BM_CarouselScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
