#pragma once
// Front pictures for screens that show many cards at once (the home carousel, the collection
// grid), without a long frame. A picture already decoded is handed out at once and shared by
// every widget that shows the same card; one that must be read from the cache directory is
// decoded on this loader's own worker thread while the widget shows the card placeholder, and
// set on the frame thread as it arrives (a few per frame, so uploading them never piles up).
// The pictures are kept at half size (327 x 455 for a 654 x 910 card), enough for a thumbnail or
// the carousel and a quarter of the memory and upload work; a screen that shows one card large
// reads it whole with CardResourceManager::LoadTexture.
//
// Hazards and guarantees:
// - A widget that is asked for another card before the first one has arrived gets only the
//   latest card; a widget that died meanwhile is skipped.
// - Decoded pictures are kept while anything shows them, and the most recently used ones are kept
//   besides (RecentCapacity), so moving between home and the collection decodes nothing again.
// - Memory stays bounded however many cards a list holds: a widget inside a scroll view gets its
//   picture only while it lies within NearViewports of its viewport's size around the viewport;
//   farther away it shows the placeholder and lets its picture go, and it reads the picture from
//   the cache directory again when it comes back. So a list of thousands of cards keeps some
//   three viewports of pictures, plus RecentCapacity, in memory (the collection: about 50 items
//   plus 64 recent, some 70 MB with the renderer's copies), never one per item. The places are
//   looked at again only when a scroll view's viewport or content moved or changed size, or a
//   widget was added: a widget moved inside a still content by anything but its layout (which
//   resizes the content) keeps its state until the next scroll.
// - A cached file that is missing or does not decode leaves the placeholder, is deleted and
//   logged, exactly as CardResourceManager::LoadTexture treats it (the next preparation fetches
//   it again); a card path outside the cache directory is refused and never read.
// - A persistent client singleton on the frame thread; the worker touches only its own job's
//   data. Destroying the loader (the end of the run) waits for the job in progress.
#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/api/records/ICard.h"
#include "client/frame/SingletonBehaviour.h"
#include "platform/core/BackgroundWorker.h"
#include "platform/media/Texture.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/ScrollRect.h"

namespace Corvel::Scripts::Domain {

class CardTextureLoader : public Utility::SingletonBehaviour<CardTextureLoader> {
 public:
  static constexpr const char* kQualifiedName = "Corvel.Scripts.Domain.CardTextureLoader";
  static constexpr std::size_t RecentCapacity = 64;
  // Finished pictures set on widgets in one frame: at least one, at most DeliveriesPerFrame, and
  // no more once DeliveryBudgetPerFrame has passed.
  static constexpr int DeliveriesPerFrame = 8;
  static constexpr std::chrono::milliseconds DeliveryBudgetPerFrame{6};
  // How far beyond its viewport, in viewport heights (widths for a horizontal one), a widget in a
  // scroll view still keeps its picture.
  static constexpr float NearViewports = 1.0f;

  // Shows the card's front picture on `image`: at once when decoded already, else the
  // placeholder now and the picture on a later frame. A null card shows the placeholder for good.
  void SetFront(const Data::Entity::ICard* card, Platform::RawImage* image);
  // The decoded front picture of the card, or null when it is not in memory.
  std::shared_ptr<Platform::Texture> Cached(const std::string& cardId) const;
  // A new texture of half the width and height, each pixel the mean of four (worker-safe: it
  // reads and makes textures of its own only).
  static std::shared_ptr<Platform::Texture> HalfSize(const Platform::Texture& full);
  // The card placeholder, one shared texture.
  static std::shared_ptr<Platform::Texture> Placeholder();

  // Pictures being decoded or waiting to be set, and widgets not yet placed near or far.
  std::size_t PendingCount() const { return pending.size() + unplaced; }
  // Decoded pictures alive now (shown by a widget or kept as recent).
  std::size_t LivePictureCount() const;
  // Widgets in scroll views that hold their picture now, and those parked far off screen.
  std::size_t NearCount() const;
  std::size_t ParkedCount() const { return tracked.size() - NearCount(); }

  void Update() override;

 private:
  struct Decoded;
  struct Pending {
    std::string cardId;
    std::string path;
    std::shared_ptr<Decoded> decoded;
    std::shared_ptr<Platform::BackgroundWorker::Job> job;
    std::vector<Platform::Weak<Platform::RawImage>> targets;
  };

  // A widget in a scroll view: given its picture only while near the viewport.
  struct Tracked {
    Platform::Weak<Platform::RawImage> image;
    Platform::Weak<Platform::GameObject> viewport;
    std::string cardId;
    std::string path;
    bool placed = false;  // looked at since SetFront
    bool near = false;
  };

  // A scroll view of tracked widgets, and where its viewport and content were last placed.
  struct Watched {
    Platform::Weak<Platform::ScrollRect> scroll;
    Platform::Rect viewport;
    Platform::Rect content;
  };

  void Request(const std::string& cardId, const std::string& path, Platform::RawImage* image);
  // Whether a scroll view moved (or its content changed size) since the last placement.
  bool ViewsMoved();
  // Gives near widgets their pictures and takes them from far ones.
  void PlaceTracked();
  void Keep(const std::string& cardId, const std::shared_ptr<Platform::Texture>& texture);
  void Deliver(Pending& done);

  std::unordered_map<std::string, std::weak_ptr<Platform::Texture>> shown;
  std::deque<std::pair<std::string, std::shared_ptr<Platform::Texture>>> recent;
  std::deque<Pending> pending;
  // The card each waiting widget asked for last.
  std::unordered_map<const Platform::RawImage*, std::string> wanted;
  std::unordered_map<const Platform::RawImage*, Tracked> tracked;
  std::size_t unplaced = 0;
  std::vector<Watched> watched;
  Platform::BackgroundWorker worker;
};

}  // namespace Corvel::Scripts::Domain
