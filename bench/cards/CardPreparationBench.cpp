// The preparation step's picture download, measured: 300 card pictures (150 JPEG fronts and 150
// PNG backs, as the reference server draws them) fetched from an in-process reference server over
// loopback HTTPS by CardResourceManager's download routine, with the frame loop running headless
// (frames back to back, the HTTP client polled for its sockets between frames, as the app's frame
// loop does while it waits for the next frame). Against it, in the same run, the baseline: the same files fetched one
// after another on one keep-alive libcurl connection, each decoded (TurboJPEG, or libpng for the
// PNGs), re-encoded with TurboJPEG at quality 75 and written to a file.
//
// Printed: both times (median of the rounds), their ratio, and the longest frame of our runs
// (work time of one Frame() call, the wait between frames not counted).
//
//   corvel_cards_bench [rounds] [paced]      (default 3 rounds, frames back to back)
//
// With "paced" our runs hold every frame to 1/60 s of wall time, as a phone's display would;
// the HTTP client is stepped in the rest of each frame, as the app's paced loop does, so the next
// picture leaves as soon as the previous answer is in; the ratio says how the pipeline fares at
// 60 Hz.
#include <curl/curl.h>
#include <png.h>
#include <stdlib.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "client/api/ApiHttpClient.h"
#include "client/api/CardController.h"
#include "client/cards/CardResourceManager.h"
#include "client/cards/NetworkImageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "server/TestServer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Corvel::Scripts::Domain::CardResourceManager;
using CardPtr = std::shared_ptr<const Corvel::Scripts::Data::Entity::ICard>;

namespace {

constexpr int CardsWithBack = 150;  // 150 fronts + 150 backs = 300 pictures

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct OurRun {
  double totalMs = 0;
  double longestFrameMs = 0;
  std::uint64_t frames = 0;
  int slowFrames = 0;  // over 8 ms of work
};

struct Bench {
  Corvel::Server::TestServer server;
  fs::path root;
  std::unique_ptr<Platform::HttpClient> client;
  std::unique_ptr<Platform::Engine> engine;
  std::vector<CardPtr> cards;
  std::vector<std::string> paths;  // the 300 pictures, in the order the routine fetches them

  void Start(int catalogueSize) {
    std::string pattern = (fs::temp_directory_path() / "corvel-cards-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    root = pattern;
    Corvel::Server::TestServer::Config config;
    config.cards = catalogueSize;
    server.Start(root / "server", config);
    Platform::Settings::Set("api_base", server.ApiBase());
    Platform::Settings::Set("image_host", server.ImageHost());
    Platform::HttpClientOptions options;
    options.caFile = server.CaFile().string();
    client = std::make_unique<Platform::HttpClient>(options);
    Corvel::Scripts::Controller::Core::ApiHttpClient::Use(client.get());
    fs::create_directories(root / "screens");
    std::ofstream(root / "screens/home.json")
        << R"({"objects": [{"name": "Canvas", "rect": {"stretch": true}}]})";
    engine = std::make_unique<Platform::Engine>();
    engine->SetScreensDirectory((root / "screens").string());
    engine->AddPump([this] { client->Step(); });
    engine->LoadScene("home", Platform::LoadSceneMode::Replace);
    engine->Frame();

    bool done = false;
    Corvel::Scripts::Controller::CardController::GetAllCardList(
        [&](std::vector<CardPtr> all) {
          for (auto& c : all) {
            if (!c->BackImagePath().empty() && cards.size() < CardsWithBack) cards.push_back(c);
          }
          done = true;
        },
        [&](const std::string& e) { throw std::runtime_error("card list: " + e); });
    while (!done) Frame();
    if (cards.size() < CardsWithBack) throw std::runtime_error("catalogue too small");
    for (auto& c : cards) {
      paths.push_back(c->AssetBundlePath());
      paths.push_back(c->BackImagePath());
    }
  }

  void Frame() {
    engine->Frame();
    client->Wait(std::chrono::milliseconds(1));
  }

  void Stop() {
    Quivo::Core::Network::Image::NetworkImageManager::ResetForTests();
    CardResourceManager::ResetForTests();
    engine.reset();
    Corvel::Scripts::Controller::Core::ApiHttpClient::Use(nullptr);
    client.reset();
    server.Stop();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  OurRun RunOurs(int round, bool paced) {
    fs::path cache = root / ("ours-" + std::to_string(round));
    fs::create_directories(cache);
    Platform::Settings::Set("cache_dir", cache.string());
    for (auto& c : cards) CardResourceManager::CardPreparationInitialize(c);
    if (CardResourceManager::GetDownloadQueueCount() != CardsWithBack)
      throw std::runtime_error("unexpected queue");
    OurRun run;
    bool finished = false;
    const auto start = Clock::now();
    CardResourceManager::StartDownloadOperation([&] { finished = true; });
    while (!finished) {
      const auto frameStart = Clock::now();
      engine->Frame();
      const double took = Ms(Clock::now() - frameStart);
      run.longestFrameMs = std::max(run.longestFrameMs, took);
      if (took > 8.0) ++run.slowFrames;
      ++run.frames;
      if (paced) {
        // What the app's paced loop does with the rest of the frame (Engine::WaitForNextFrame).
        client->PollUntil(frameStart + std::chrono::microseconds(16667));
      } else {
        client->Poll(std::chrono::milliseconds(1));
      }
    }
    run.totalMs = Ms(Clock::now() - start);
    for (auto& c : cards) {
      if (!CardResourceManager::ExistsLocalImage(*c)) throw std::runtime_error("picture missing");
    }
    return run;
  }

  double RunBaseline(int round) {
    fs::path out = root / ("baseline-" + std::to_string(round));
    const auto start = Clock::now();
    CURL* curl = curl_easy_init();
    std::vector<unsigned char> body;
    curl_easy_setopt(curl, CURLOPT_CAINFO, server.CaFile().c_str());
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* user) -> size_t {
          auto* b = static_cast<std::vector<unsigned char>*>(user);
          b->insert(b->end(), data, data + size * n);
          return size * n;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    tjhandle decoder = tjInitDecompress();
    tjhandle encoder = tjInitCompress();
    std::vector<unsigned char> pixels;
    for (const std::string& path : paths) {
      body.clear();
      std::string url = "https://" + server.ImageHost() + "/" + path;
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      if (curl_easy_perform(curl) != CURLE_OK) throw std::runtime_error("baseline fetch " + url);
      int width = 0, height = 0;
      if (body.size() > 8 && png_sig_cmp(body.data(), 0, 8) == 0) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, body.data(), body.size()))
          throw std::runtime_error("baseline png");
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
          throw std::runtime_error("baseline png");
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
      } else {
        int subsamp = 0, colorspace = 0;
        tjDecompressHeader3(decoder, body.data(), body.size(), &width, &height, &subsamp,
                            &colorspace);
        pixels.resize(static_cast<size_t>(width) * height * 4);
        if (tjDecompress2(decoder, body.data(), body.size(), pixels.data(), width, 0, height,
                          TJPF_RGBA, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0)
          throw std::runtime_error("baseline jpeg");
      }
      unsigned char* jpeg = nullptr;
      unsigned long jpegSize = 0;
      if (tjCompress2(encoder, pixels.data(), width, 0, height, TJPF_RGBA, &jpeg, &jpegSize,
                      TJSAMP_420, 75, TJFLAG_FASTDCT) != 0)
        throw std::runtime_error("baseline encode");
      fs::path file = out / path;
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary)
          .write(reinterpret_cast<const char*>(jpeg), static_cast<std::streamsize>(jpegSize));
      tjFree(jpeg);
    }
    tjDestroy(decoder);
    tjDestroy(encoder);
    curl_easy_cleanup(curl);
    return Ms(Clock::now() - start);
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const bool paced = argc > 2 && std::string(argv[2]) == "paced";
  Platform::Log::SetEcho(false);
  Bench bench;
  // About 40% of the seeded cards have a back picture; 400 cards give at least 150.
  bench.Start(400);
  std::printf("pictures: %zu (%d JPEG fronts, %d PNG backs)\n", bench.paths.size(), CardsWithBack,
              CardsWithBack);
  bench.RunBaseline(-1);  // warms the server and the page cache for both
  std::vector<double> baseline, ours;
  double longestFrame = 0;
  std::uint64_t frames = 0;
  for (int r = 0; r < rounds; ++r) {
    baseline.push_back(bench.RunBaseline(r));
    OurRun run = bench.RunOurs(r, paced);
    ours.push_back(run.totalMs);
    longestFrame = std::max(longestFrame, run.longestFrameMs);
    frames += run.frames;
    std::printf(
        "round %d: baseline %.0f ms, download routine %.0f ms (%llu frames, longest %.1f ms, %d "
        "over 8 ms)\n",
        r + 1, baseline.back(), run.totalMs, static_cast<unsigned long long>(run.frames),
        run.longestFrameMs, run.slowFrames);
  }
  const double b = Median(baseline);
  const double o = Median(ours);
  std::printf("baseline (libcurl + TurboJPEG/libpng, sequential): %.0f ms\n", b);
  std::printf("download routine (frame loop, worker thread):      %.0f ms\n", o);
  std::printf("ratio: %.2f\n", o / b);
  std::printf("longest frame: %.1f ms\n", longestFrame);
  bench.Stop();
  return 0;
}
