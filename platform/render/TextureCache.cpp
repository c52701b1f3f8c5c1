#include "platform/render/TextureCache.h"

#include <string>

#include "platform/core/Log.h"

namespace Platform {
namespace {
constexpr int kSweepEveryFrames = 30;

Uint32 SdlFormat(PixelFormat format) {
  return format == PixelFormat::RGB24 ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGBA32;
}
}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, bool keepReleasedPixels)
    : renderer_(renderer), keepReleasedPixels_(keepReleasedPixels) {
  listenerId_ = Texture::AddReleaseListener([this](const Texture& t) { OnRelease(t); });
}

TextureCache::~TextureCache() {
  Texture::RemoveReleaseListener(listenerId_);
  for (auto& [rev, e] : entries_) {
    if (e.sdl) SDL_DestroyTexture(e.sdl);
  }
}

SDL_Texture* TextureCache::Upload(Entry& entry, const std::uint8_t* pixels) {
  if (!entry.sdl) {
    entry.sdl = SDL_CreateTexture(renderer_, SdlFormat(entry.format), SDL_TEXTUREACCESS_STATIC,
                                  entry.width, entry.height);
    if (!entry.sdl) {
      if (!entry.warned) {
        Log::Error("render: cannot create a " + std::to_string(entry.width) + "x" +
                   std::to_string(entry.height) + " texture: " + SDL_GetError() +
                   " (the picture is not drawn)");
        entry.warned = true;
      }
      return nullptr;
    }
    SDL_SetTextureBlendMode(entry.sdl, SDL_BLENDMODE_BLEND);
  }
  int pitch = entry.width * int(BytesPerPixel(entry.format));
  entry.opaque = entry.format == PixelFormat::RGB24;
  if (!entry.opaque) {
    const std::size_t count = std::size_t(entry.width) * std::size_t(entry.height) * 4;
    std::uint8_t all = 255;
    for (std::size_t i = 3; i < count; i += 4) all &= pixels[i];
    entry.opaque = all == 255;
  }
  if (SDL_UpdateTexture(entry.sdl, nullptr, pixels, pitch) != 0) {
    Log::Error(std::string("render: texture upload failed: ") + SDL_GetError());
  }
  ++uploadsThisFrame_;
  ++totalUploads_;
  return entry.sdl;
}

TextureCache::Uploaded TextureCache::Get(const std::shared_ptr<Texture>& texture) {
  if (!texture) return {};
  auto [it, inserted] = entries_.try_emplace(texture->Revision());
  Entry& e = it->second;
  if (!e.attached) {
    e.owner = texture;
    e.attached = true;
  }
  if (e.sdl) return {e.sdl, e.opaque};
  if (inserted) {
    e.width = texture->Width();
    e.height = texture->Height();
    e.format = texture->Format();
  }
  if (texture->IsReadable()) return {Upload(e, texture->Pixels().data()), e.opaque};
  if (!e.reserve.empty()) return {Upload(e, e.reserve.data()), e.opaque};
  if (!e.warned) {
    Log::Warning("render: a " + std::to_string(e.width) + "x" + std::to_string(e.height) +
                 " texture had its pixels released before it could be uploaded; it is not drawn "
                 "(create the renderer before releasing textures)");
    e.warned = true;
  }
  return {};
}

void TextureCache::OnRelease(const Texture& texture) {
  auto [it, inserted] = entries_.try_emplace(texture.Revision());
  Entry& e = it->second;
  if (inserted) {
    e.width = texture.Width();
    e.height = texture.Height();
    e.format = texture.Format();
  }
  auto pixels = texture.Pixels();
  if (!e.sdl) Upload(e, pixels.data());
  if (keepReleasedPixels_) e.reserve.assign(pixels.begin(), pixels.end());
}

void TextureCache::OnDeviceReset() {
  for (auto& [rev, e] : entries_) {
    if (e.sdl) SDL_DestroyTexture(e.sdl);
    e.sdl = nullptr;
  }
}

void TextureCache::Sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    const Entry& e = it->second;
    bool stale = false;
    if (e.attached) {
      auto owner = e.owner.lock();
      stale = !owner || owner->Revision() != it->first;
    }
    if (stale) {
      if (e.sdl) SDL_DestroyTexture(e.sdl);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::EndFrame() {
  uploadsThisFrame_ = 0;
  if (++framesSinceSweep_ >= kSweepEveryFrames) {
    framesSinceSweep_ = 0;
    Sweep();
  }
}

}  // namespace Platform
