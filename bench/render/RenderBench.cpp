// Drawing a collection-like grid of 500 card pictures (654x910 textures shown small) with the
// software renderer: milliseconds per steady frame, and texture uploads per frame once the
// pictures are on the card (the goal is none). Two layouts: every card visible at once (25 x 20
// thumbnails), and the same 500 in a scroll view that shows a few rows, as the collection screen
// does (also with 2,000, which must cost the same). Beside the visible grid, its floor: SDL's software renderer drawing 500 pictures already
// scaled to their drawn size onto the filled canvas, with nothing in the way.
//
// A steady frame is one after the pictures' sizes have held long enough for the texture cache to
// make its copies at the drawn size (TextureCache::kStableFrames); the frames before it, and the
// one-time cost of making those copies, are reported as counters. A steady frame that draws what
// the output already holds would send nothing at all: each timed frame takes the output as lost
// first, so that it is drawn whole, as a frame of a screen that moves.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/media/Texture.h"
#include "platform/render/Letterbox.h"
#include "platform/render/PixelBlend.h"
#include "platform/render/TextureCache.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask.h"

using namespace Platform;

namespace {

constexpr int kCards = 500;
constexpr int kCardWidth = 654;
constexpr int kCardHeight = 910;

std::vector<std::shared_ptr<Texture>>& CardTextures() {
  static std::vector<std::shared_ptr<Texture>> textures = [] {
    std::vector<std::shared_ptr<Texture>> out;
    std::vector<std::uint8_t> pixels(std::size_t(kCardWidth) * kCardHeight * 4);
    for (int i = 0; i < kCards; ++i) {
      for (std::size_t p = 0; p < pixels.size(); p += 4) {
        pixels[p] = std::uint8_t(i * 7 + p / 4096);
        pixels[p + 1] = std::uint8_t(i * 13);
        pixels[p + 2] = std::uint8_t(p / 2618);
        pixels[p + 3] = 255;
      }
      auto t = Texture::Create(kCardWidth, kCardHeight);
      t->SetPixels(pixels);
      out.push_back(std::move(t));
    }
    return out;
  }();
  return textures;
}

void Place(GameObject* o, float x, float y, float w, float h) {
  auto& r = o->MutableRect();
  r.anchorMin = r.anchorMax = {0, 0};
  r.pivot = {0, 0};
  r.anchoredPosition = {x, y};
  r.sizeDelta = {w, h};
}

// Builds the grid of `count` cells (the card pictures in turn): `columns` per row of cells
// `w` x `h`, inside a viewport when `scrolled`.
void BuildGrid(Engine& engine, int columns, float w, float h, bool scrolled, int count = kCards) {
  engine.SetScreensDirectory(CORVEL_SOURCE_DIR "/tests/platform/render/screens");
  engine.LoadScene("blank", LoadSceneMode::Replace);
  engine.Frame();
  GameObject* parent = engine.CreateObject("Viewport");
  Place(parent, 0, 100, 750, 1134);
  if (scrolled) parent->AddComponent<RectMask>();
  GameObject* content = engine.CreateObject("Content", parent);
  Place(content, 0, scrolled ? -1500.0f : 0.0f, 750, float((count + columns - 1) / columns) * h);
  // In a scroll view the cells are placed by a grid layout, as the app's lists are; the same
  // places either way.
  if (scrolled) {
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({w - 4, h - 4});
    grid->SetSpacing({4, 4});
  }
  for (int i = 0; i < count; ++i) {
    GameObject* cell = engine.CreateObject("Card", content);
    Place(cell, float(i % columns) * w, float(i / columns) * h, w - 4, h - 4);
    cell->AddComponent<RawImage>()->SetTexture(CardTextures()[std::size_t(i % kCards)]);
  }
  engine.Frame();
}

void RunFrames(benchmark::State& state, int columns, float w, float h, bool scrolled,
               int count = kCards) {
  Engine engine;
  BuildGrid(engine, columns, w, h, scrolled, count);
  HeadlessRenderer renderer;
  renderer.Render(engine);  // first frame: the uploads of the visible pictures
  const int firstUploads = renderer.Drawer().LastFrame().textureUploads;
  // Until the sizes count as stable and the copies at the drawn size are made (one frame, or a
  // few when more pictures than the cache makes per frame become stable at once).
  double copyMs = 0, copyFrameMax = 0;
  const int spread = (kCards + TextureCache::kMaxCopiesPerFrame - 1) / TextureCache::kMaxCopiesPerFrame;
  for (int i = 0; i < TextureCache::kStableFrames + spread; ++i) {
    const auto start = std::chrono::steady_clock::now();
    renderer.Render(engine);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (renderer.Drawer().LastFrame().exactCopiesMade > 0) {
      copyMs += took.count();
      copyFrameMax = std::max(copyFrameMax, took.count());
    }
  }
  std::int64_t uploads = 0, draws = 0, exactDraws = 0, frames = 0;
  for (auto _ : state) {
    renderer.Drawer().Invalidate();
    renderer.Render(engine);
    const FrameStats& f = renderer.Drawer().LastFrame();
    uploads += f.textureUploads + f.textUploads;
    draws += f.drawCalls;
    exactDraws += f.exactCopyDraws;
    ++frames;
  }
  state.counters["first_frame_uploads"] = double(firstUploads);
  state.counters["uploads_per_frame"] = frames ? double(uploads) / double(frames) : 0.0;
  state.counters["draw_calls"] = frames ? double(draws) / double(frames) : 0.0;
  state.counters["exact_size_draws"] = frames ? double(exactDraws) / double(frames) : 0.0;
  state.counters["copy_frames_ms"] = copyMs;
  state.counters["longest_copy_frame_ms"] = copyFrameMax;
}

// The floor: clearing the output and filling the canvas, with nothing on it.
void BM_EmptyCanvas(benchmark::State& state) {
  Engine engine;
  engine.SetScreensDirectory(CORVEL_SOURCE_DIR "/tests/platform/render/screens");
  engine.LoadScene("blank", LoadSceneMode::Replace);
  engine.Frame();
  HeadlessRenderer renderer;
  for (auto _ : state) {
    renderer.Drawer().Invalidate();
    renderer.Render(engine);
  }
}

void BM_Grid500AllVisible(benchmark::State& state) {
  RunFrames(state, 25, 30, 42, false);
}

// Draws 500 opaque `w` x `h` pictures into the grid's 26 x 38 cells onto the filled canvas, with
// SDL's software renderer and nothing else in the way.
void DrawPictures(benchmark::State& state, int w, int h) {
  const int width = int(Letterbox::CanvasWidth), height = int(Letterbox::CanvasHeight);
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  std::vector<SDL_Texture*> textures;
  std::vector<std::uint8_t> pixels(std::size_t(w) * std::size_t(h) * 4);
  for (int i = 0; i < kCards; ++i) {
    for (std::size_t p = 0; p < pixels.size(); p += 4) {
      pixels[p] = std::uint8_t(i * 7 + p);
      pixels[p + 1] = std::uint8_t(i * 13);
      pixels[p + 2] = std::uint8_t(p / 16);
      pixels[p + 3] = 255;
    }
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);  // as the drawer's pictures (1:1 unaffected)
    textures.push_back(t);
  }
  for (auto _ : state) {
    // Filled as the drawer fills the canvas: straight into the surface, keeping its pixels in the
    // cache (SDL's own fill writes around it, and every copy then reads them from memory).
    PixelBlend::Fill(static_cast<std::uint32_t*>(surface->pixels), std::size_t(surface->pitch) / 4,
                     width, height, SDL_MapRGBA(surface->format, 40, 40, 40, 255));
    for (int i = 0; i < kCards; ++i) {
      SDL_FRect dst{float(i % 25) * 30.0f, 100.0f + float(i / 25) * 42.0f, 26.0f, 38.0f};
      SDL_RenderCopyF(renderer, textures[std::size_t(i)], nullptr, &dst);
    }
    SDL_RenderFlush(renderer);
  }
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

// The floor: the pictures already scaled to their drawn size (26 x 38, the cell less its margin),
// so SDL copies them without scaling.
void BM_Grid500AllVisibleFloor(benchmark::State& state) {
  DrawPictures(state, 26, 38);
}

// Not a floor, a breakdown: the same with 41 x 57 pictures (the nearest halving copy of a card
// picture) scaled by SDL at draw time. This is how a thumbnail is drawn while its size still
// changes (a tween) or in its first frames, before it has a copy of its drawn size; steady frames
// of the grid draw from such copies 1:1, so the gap between the grid and the floor is the drawer's
// own cost, and the gap between this and the floor is what the exact-size copies save.
void BM_Grid500AllVisibleFromLevel(benchmark::State& state) {
  DrawPictures(state, 41, 57);
}
void BM_Grid500InScrollView(benchmark::State& state) {
  RunFrames(state, 5, 150, 209, true);
}

// The same scroll view holding range(0) cells: the rows out of view must cost nothing, so the
// time stays the same from 500 cells to 2,000.
void BM_GridInScrollView(benchmark::State& state) {
  RunFrames(state, 5, 150, 209, true, int(state.range(0)));
}

}  // namespace

BENCHMARK(BM_EmptyCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid500AllVisible)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid500AllVisibleFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid500AllVisibleFromLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid500InScrollView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridInScrollView)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
