/*
 * Shows card front pictures without stalling the frame: a widget gets a shared placeholder while a
 * worker decodes and halves the file, and Update delivers the result. SetFront asks at once or,
 * inside a scroll list, tracks the widget; PlaceTracked then asks when it comes near the viewport
 * and takes the picture away when it leaves. Widgets waiting for one card share one Pending. The
 * map wanted records which card a widget waits for now, which keeps late results off reused
 * widgets. Update has to be called regularly, since placement and delivery happen there.
 */
#include "client/cards/CardTextureLoader.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

#include "client/cards/CardPlaceholder.h"
#include "client/cards/CardResourceManager.h"
#include "platform/core/Log.h"
#include "platform/media/ImageFile.h"
#include "platform/os/CacheDirectory.h"

namespace Corvel::Scripts::Domain {

namespace fs = std::filesystem;

// Carries a job's result from the worker to the frame thread: the job fills it and Deliver reads
// it once IsDone is true. Both sides hold it by shared_ptr, so the job can still write when its
// Pending is gone.
struct CardTextureLoader::Decoded {
  std::shared_ptr<Platform::Texture> texture;
  // Filled when decoding threw; Deliver puts it in the log.
  std::string error;
  bool refused = false;  // the path leads outside the cache directory
};

namespace {

// Whether the file lies inside the cache directory (after resolving "..", links).
bool InsideCache(const std::string& cacheRoot, const std::string& path) {
  std::error_code ec;
  fs::path root = fs::weakly_canonical(cacheRoot, ec);
  if (ec) return false;
  fs::path target = fs::weakly_canonical(path, ec);
  if (ec) return false;
  // Both walks stop at the first differing path component. Root used up with target parts left
  // over means strictly inside; the root itself is refused.
  auto [rootEnd, targetPos] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  return rootEnd == root.end() && targetPos != target.end();
}

}  // namespace

std::shared_ptr<Platform::Texture> CardTextureLoader::HalfSize(const Platform::Texture& full) {
  // A 654 × 910 picture becomes 327 × 455. Odd sizes round down, so a row of 5 pixels gives 2 and
  // its last column is left out; max keeps a side of 1 from becoming 0.
  const int w = std::max(1, full.Width() / 2);
  const int h = std::max(1, full.Height() / 2);
  const std::size_t bpp = Platform::BytesPerPixel(full.Format());
  std::span<const std::uint8_t> in = full.Pixels();
  const std::size_t inStride = std::size_t(full.Width()) * bpp;
  std::vector<std::uint8_t> pixels(std::size_t(w) * h * bpp);
  for (int y = 0; y < h; ++y) {
    // The min matters for a height of 1, where both rows are row 0; from 2 upwards 2 * y + 1 stays
    // within the last row. Columns work the same way.
    const std::uint8_t* row0 = in.data() + std::size_t(std::min(2 * y, full.Height() - 1)) * inStride;
    const std::uint8_t* row1 = in.data() + std::size_t(std::min(2 * y + 1, full.Height() - 1)) * inStride;
    std::uint8_t* o = pixels.data() + std::size_t(y) * w * bpp;
    for (int x = 0; x < w; ++x) {
      const std::size_t a = std::size_t(std::min(2 * x, full.Width() - 1)) * bpp;
      const std::size_t b = std::size_t(std::min(2 * x + 1, full.Width() - 1)) * bpp;
      for (std::size_t c = 0; c < bpp; ++c) {
        // Mean of a 2 × 2 block per channel, with + 2 to round to nearest: 10, 11, 11 and 11 sum
        // to 43, and 45 / 4 gives 11 where 43 / 4 would give 10. The sum is an int of at most
        // 1022, so the result fits a byte.
        o[std::size_t(x) * bpp + c] =
            std::uint8_t((row0[a + c] + row0[b + c] + row1[a + c] + row1[b + c] + 2) / 4);
      }
    }
  }
  auto half = Platform::Texture::Create(w, h, full.Format());
  half->SetPixels(pixels);
  return half;
}

std::shared_ptr<Platform::Texture> CardTextureLoader::Placeholder() {
  // Built on first use and shared by the widgets that show it, so it must not be altered through
  // one of them.
  static std::shared_ptr<Platform::Texture> placeholder = [] {
    auto texture = CardPlaceholder::CreateTexture();
    texture->Compress();
    return texture;
  }();
  return placeholder;
}

// Null both for a card not delivered yet and for one whose texture has been freed: shown holds
// weak references and keeps no picture alive.
std::shared_ptr<Platform::Texture> CardTextureLoader::Cached(const std::string& cardId) const {
  auto found = shown.find(cardId);
  return found == shown.end() ? nullptr : found->second.lock();
}

// Expired entries stay in shown until Keep sweeps them, so its size would be too high.
std::size_t CardTextureLoader::LivePictureCount() const {
  std::size_t live = 0;
  for (const auto& [id, texture] : shown) live += texture.expired() ? 0 : 1;
  return live;
}

// Counts widgets, not pictures: two near widgets with the same card count as two, also while they
// wait.
std::size_t CardTextureLoader::NearCount() const {
  std::size_t near = 0;
  for (const auto& [image, t] : tracked) near += t.near ? 1 : 0;
  return near;
}

// First undoes what the widget was asked to show before, so a list may reuse its widgets. Without
// a card it shows the placeholder; in a scroll list it is tracked for PlaceTracked to decide;
// elsewhere a picture in memory is set at once and another one goes to Request.
void CardTextureLoader::SetFront(const Data::Entity::ICard* card, Platform::RawImage* image) {
  if (!image) return;
  wanted.erase(image);
  if (auto old = tracked.find(image); old != tracked.end()) {
    // unplaced counts tracked entries not placed yet. Left too high, it would make Update run the
    // placement every frame.
    if (!old->second.placed) --unplaced;
    tracked.erase(old);
  }
  if (!card) {
    image->SetTexture(Placeholder());
    return;
  }
  std::shared_ptr<Platform::Texture> texture = Cached(card->Id());
  Platform::ScrollRect* scroll =
      image->Owner() ? image->Owner()->GetComponentInParent<Platform::ScrollRect>() : nullptr;
  if (scroll && scroll->Viewport()) {
    // Its place in the list is known once the layout has run: the next Update decides (and takes
    // a picture in memory away again when the widget lies far off).
    const bool shows = texture != nullptr;
    image->SetTexture(shows ? std::move(texture) : Placeholder());
    tracked[image] = Tracked{image, scroll->Viewport(), card->Id(),
                             CardResourceManager::GetLocalCachePath(*card), false, shows};
    ++unplaced;
    if (std::none_of(watched.begin(), watched.end(),
                     [&](const Watched& w) { return w.scroll.Get() == scroll; })) {
      watched.push_back({scroll, {}, {}});
    }
    return;
  }
  if (texture) {
    image->SetTexture(std::move(texture));
    return;
  }
  Request(card->Id(), CardResourceManager::GetLocalCachePath(*card), image);
}

// Goes through the whole list with no early return, because it also stores the new rectangles: a
// view skipped now would be reported as moved in a later frame.
bool CardTextureLoader::ViewsMoved() {
  bool moved = false;
  // Dead lists go first, since the loop below dereferences scroll without a test.
  std::erase_if(watched, [](const Watched& w) { return !w.scroll.Get(); });
  for (Watched& w : watched) {
    Platform::ScrollRect* scroll = w.scroll.Get();
    Platform::GameObject* view = scroll->Viewport();
    Platform::GameObject* content = scroll->Content();
    const Platform::Rect viewport = view ? view->WorldRect() : Platform::Rect{};
    const Platform::Rect inside = content ? content->WorldRect() : Platform::Rect{};
    if (viewport == w.viewport && inside == w.content) continue;
    w.viewport = viewport;
    w.content = inside;
    moved = true;
  }
  return moved;
}

void CardTextureLoader::PlaceTracked() {
  // The widgets of one list share a viewport: its rectangle is worked out once.
  const Platform::GameObject* lastView = nullptr;
  Platform::Rect area;
  for (auto it = tracked.begin(); it != tracked.end();) {
    Tracked& t = it->second;
    Platform::RawImage* image = t.image.Get();
    Platform::GameObject* view = t.viewport.Get();
    if (!image || !view || !image->Owner()) {
      if (!t.placed) --unplaced;
      // The key may point to a destroyed widget here; it is compared, not dereferenced.
      wanted.erase(it->first);
      it = tracked.erase(it);
      continue;
    }
    if (view != lastView) {
      lastView = view;
      area = view->WorldRect();
    }
    const Platform::Rect item = image->Owner()->WorldRect();
    // The viewport grows by NearViewports of its own size on each side. If that were 1, a view
    // from 0 to 1000 would reach from -1000 to 2000: a widget starting at 1900 is near, one
    // starting at 2100 is not.
    const float mx = area.w * NearViewports;
    const float my = area.h * NearViewports;
    const bool near = item.x + item.w >= area.x - mx && item.x <= area.x + area.w + mx &&
                      item.y + item.h >= area.y - my && item.y <= area.y + area.h + my;
    if (!t.placed) {
      t.placed = true;
      --unplaced;
    }
    // Acts on a change of near, so a widget that stays near is not asked for again each time the
    // list moves. Request leaves tracked alone, which keeps the iterator valid.
    if (near && !t.near) {
      t.near = true;
      Request(t.cardId, t.path, image);
    } else if (!near && t.near) {
      t.near = false;
      // A decode under way goes on and its picture is still kept; without this entry Deliver
      // passes the widget over.
      wanted.erase(image);
      image->SetTexture(Placeholder());
    }
    ++it;
  }
}

void CardTextureLoader::Request(const std::string& cardId, const std::string& path,
                                Platform::RawImage* image) {
  if (std::shared_ptr<Platform::Texture> texture = Cached(cardId)) {
    image->SetTexture(std::move(texture));
    return;
  }
  image->SetTexture(Placeholder());
  Platform::Weak<Platform::RawImage> target(image);
  wanted[image] = cardId;
  // One decode serves the widgets that ask for the card while it is pending. A widget that left
  // and came back is listed twice: Deliver erases its wanted entry at the first and skips the
  // second.
  for (Pending& p : pending) {
    if (p.cardId == cardId) {
      p.targets.push_back(target);
      return;
    }
  }
  Pending p;
  p.cardId = cardId;
  p.path = path;
  p.decoded = std::make_shared<Decoded>();
  p.targets.push_back(target);
  // The job gets copies of what it needs and no this, so the worker does not touch the loader's
  // maps.
  std::shared_ptr<Decoded> out = p.decoded;
  std::string file = p.path;
  std::string cacheRoot = Platform::CacheDirectory::Path();
  // The path checks touch the file system several times: they run on the worker too.
  auto work = [out, file, cacheRoot] {
    if (!InsideCache(cacheRoot, file)) {
      out->refused = true;
      return;
    }
    try {
      auto texture = Platform::Texture::Create(CardResourceManager::TextureWidth,
                                               CardResourceManager::TextureHeight,
                                               Platform::PixelFormat::RGB24);
      Platform::ImageFile::LoadInto(*texture, file);
      out->texture = HalfSize(*texture);
    } catch (const std::exception& e) {
      // Turns a decoding failure into a message for Deliver instead of letting the exception leave
      // the job.
      out->error = e.what();
    }
  };
  p.job = worker.Run(std::move(work));
  pending.push_back(std::move(p));
}

void CardTextureLoader::Update() {
  // ViewsMoved first: it also records the places this placement sees.
  if (!tracked.empty() && (ViewsMoved() || unplaced > 0)) PlaceTracked();
  if (pending.empty()) return;
  // Setting a picture makes the renderer upload it (with its smaller copies), a few
  // milliseconds each: at least one a frame, more while the frame's share lasts.
  const auto start = std::chrono::steady_clock::now();
  int delivered = 0;
  // Delivers in the order asked: a finished job behind an unfinished one waits for it.
  while (!pending.empty() && delivered < DeliveriesPerFrame && pending.front().job->IsDone()) {
    if (delivered > 0 && std::chrono::steady_clock::now() - start > DeliveryBudgetPerFrame) break;
    // Taken out before Deliver runs, because Deliver tests pending.empty() to learn whether
    // anything still waits.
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
  } else if (done.decoded->refused) {
    // A refused file is not deleted, unlike a damaged one below, as it lies outside the cache.
    Platform::Log::Warning("The front picture of card " + done.cardId + " (" + done.path +
                           ") would lie outside the cache directory, so it is not read; the card "
                           "shows a placeholder.");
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
    // Passes over a widget that has since been given another card, has scrolled away or has been
    // served already.
    if (found == wanted.end() || found->second != done.cardId) continue;
    wanted.erase(found);
    // On failure nothing is set, as Request has already put the placeholder there.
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
  // shown gains an entry per new card, so expired ones are swept once it passes four times the
  // capacity: with a capacity of 50, at the 201st entry. Entries still alive stay, whatever their
  // number.
  if (shown.size() > 4 * RecentCapacity) {
    std::erase_if(shown, [](const auto& entry) { return entry.second.expired(); });
  }
}

}  // namespace Corvel::Scripts::Domain
