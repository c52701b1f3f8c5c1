#include "client/cards/CardTextureLoader.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "client/cards/CardPlaceholder.h"
#include "client/cards/CardResourceManager.h"
#include "platform/core/Log.h"
#include "platform/media/ImageFile.h"
#include "platform/os/CacheDirectory.h"

namespace Corvel::Scripts::Domain {

namespace fs = std::filesystem;

struct CardTextureLoader::Decoded {
  std::shared_ptr<Platform::Texture> texture;
  std::string error;
};

namespace {

// The card's cached front file when it lies inside the cache directory.
std::optional<std::string> InsideCache(const Data::Entity::ICard& card) {
  std::string path = CardResourceManager::GetLocalCachePath(card);
  std::error_code ec;
  fs::path root = fs::weakly_canonical(Platform::CacheDirectory::Path(), ec);
  if (ec) return std::nullopt;
  fs::path target = fs::weakly_canonical(path, ec);
  if (ec) return std::nullopt;
  auto [rootEnd, targetPos] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  if (rootEnd != root.end() || targetPos == target.end()) return std::nullopt;
  return path;
}

}  // namespace

std::shared_ptr<Platform::Texture> CardTextureLoader::Placeholder() {
  static std::shared_ptr<Platform::Texture> placeholder = [] {
    auto texture = CardPlaceholder::CreateTexture();
    texture->Compress();
    return texture;
  }();
  return placeholder;
}

std::shared_ptr<Platform::Texture> CardTextureLoader::Cached(const std::string& cardId) const {
  auto found = shown.find(cardId);
  return found == shown.end() ? nullptr : found->second.lock();
}

void CardTextureLoader::SetFront(const Data::Entity::ICard* card, Platform::RawImage* image) {
  if (!image) return;
  wanted.erase(image);
  if (!card) {
    image->SetTexture(Placeholder());
    return;
  }
  if (std::shared_ptr<Platform::Texture> texture = Cached(card->Id())) {
    image->SetTexture(std::move(texture));
    return;
  }
  image->SetTexture(Placeholder());
  Platform::Weak<Platform::RawImage> target(image);
  wanted[image] = card->Id();
  for (Pending& p : pending) {
    if (p.cardId == card->Id()) {
      p.targets.push_back(target);
      return;
    }
  }
  std::optional<std::string> path = InsideCache(*card);
  if (!path) {
    wanted.erase(image);
    Platform::Log::Warning("The front picture of card " + card->Id() + " (" +
                           card->AssetBundlePath() +
                           ") would lie outside the cache directory, so it is not read; the card "
                           "shows a placeholder.");
    return;
  }
  Pending p;
  p.cardId = card->Id();
  p.path = *path;
  p.decoded = std::make_shared<Decoded>();
  p.targets.push_back(target);
  std::shared_ptr<Decoded> out = p.decoded;
  std::string file = p.path;
  auto work = [out, file] {
    try {
      auto texture = Platform::Texture::Create(CardResourceManager::TextureWidth,
                                               CardResourceManager::TextureHeight,
                                               Platform::PixelFormat::RGB24);
      Platform::ImageFile::LoadInto(*texture, file);
      out->texture = std::move(texture);
    } catch (const std::exception& e) {
      out->error = e.what();
    }
  };
  p.job = worker.Run(std::move(work));
  pending.push_back(std::move(p));
}

void CardTextureLoader::Update() {
  if (pending.empty()) return;
  int delivered = 0;
  while (!pending.empty() && delivered < DeliveriesPerFrame && pending.front().job->IsDone()) {
    Pending done = std::move(pending.front());
    pending.pop_front();
    Deliver(done);
    ++delivered;
  }
}

void CardTextureLoader::Deliver(Pending& done) {
  std::shared_ptr<Platform::Texture> texture = done.decoded->texture;
  if (texture) {
    texture->Compress();
    // The renderer uploads the pixels as they are released, here on the frame thread.
    texture->ReleaseCpuCopy();
    Keep(done.cardId, texture);
  } else {
    Platform::Log::Warning("The cached front picture of card " + done.cardId +
                           " cannot be shown (" + done.decoded->error +
                           "); it shows a placeholder and is fetched again at the next "
                           "preparation.");
    std::error_code ec;
    fs::remove(done.path, ec);
  }
  for (Platform::Weak<Platform::RawImage>& weak : done.targets) {
    Platform::RawImage* image = weak.Get();
    if (!image) continue;
    auto found = wanted.find(image);
    if (found == wanted.end() || found->second != done.cardId) continue;
    wanted.erase(found);
    if (texture) image->SetTexture(texture);
  }
  // Widgets that died while waiting leave their entries behind: sweep them once nothing waits.
  if (pending.empty()) wanted.clear();
}

void CardTextureLoader::Keep(const std::string& cardId,
                             const std::shared_ptr<Platform::Texture>& texture) {
  shown[cardId] = texture;
  recent.emplace_back(cardId, texture);
  if (recent.size() > RecentCapacity) recent.pop_front();
  if (shown.size() > 4 * RecentCapacity) {
    std::erase_if(shown, [](const auto& entry) { return entry.second.expired(); });
  }
}

}  // namespace Corvel::Scripts::Domain
