#pragma once
// The card picture cache. Every card has a front picture and may have a back picture on the image
// host (the setting "image_host"); a copy of each lives in the cache directory under the card's
// relative path, always as JPEG data, and counts as cached exactly when its file exists.
//
// The preparation step fills the cache: CardPreparationInitialize for every card of the
// catalogue, then, when GetDownloadQueueCount() > 0, StartDownloadOperation(continuation) and
// progress from GetWaitingDownloadCount(). The routine takes one card per frame, downloads what
// is missing through the framework's picture queue and runs the continuation one frame after the
// last request was seen ended, also when some or all of them failed. Screens then turn files into
// textures (LoadTexture, LoadSprite); a missing back picture is fetched on demand straight into
// the screen's widget (LoadBackTexture).
//
// Hazards and guarantees:
// - A card path that resolves outside the cache directory (".." segments, symlinks) is refused:
//   the picture counts as failed and is logged, and nothing is read or written outside.
// - A front or back file that is missing or does not decode never ends the screen: the card
//   shows CardPlaceholder, the file is deleted, and the next preparation queues the card again.
// - Frame thread only; the queue and the waiting list are process-wide and survive screen
//   changes. ResetForTests empties them.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/api/records/ICard.h"
#include "client/cards/NetworkImageDownloadRequest.h"
#include "platform/core/Routine.h"
#include "platform/media/Sprite.h"
#include "platform/media/Texture.h"
#include "platform/ui/RawImage.h"

namespace Corvel::Scripts::Domain {

class CardResourceManager {
 public:
  using ICard = Data::Entity::ICard;
  using CardPtr = std::shared_ptr<const ICard>;
  using Request = Quivo::Core::Network::Image::NetworkImageDownloadRequest;

  // Size a card texture is created with (decoding replaces it with the picture's own).
  static constexpr int TextureWidth = 654;
  static constexpr int TextureHeight = 910;

  // The image host, without scheme and trailing "/": the setting "image_host", read on first use.
  static const std::string& DiskUriConst();

  static std::string GetLocalCachePath(const ICard& card);
  static std::string GetBackLocalCachePath(const ICard& card);
  static bool HasBackImage(const ICard& card);
  static bool ExistsLocalFrontImage(const ICard& card);
  static bool ExistsLocalBackImage(const ICard& card);
  static bool ExistsLocalImage(const ICard& card);

  // Queues the card when a picture of it can be fetched and is not cached (no duplicate check).
  // Pictures without a path or with a refused one are not counted as missing.
  static void CardPreparationInitialize(CardPtr card);
  static int GetDownloadQueueCount();
  static int GetWaitingDownloadCount();
  // Queues the download routine on the screen's routine runner; it starts on a later frame.
  // With an empty queue the routine ends at once and `callback` never runs.
  static void StartDownloadOperation(std::function<void()> callback);

  // The front picture as a compressed texture without CPU copy (the placeholder when the file is
  // missing, damaged or refused).
  static std::shared_ptr<Platform::Texture> LoadTexture(const ICard& card);
  // LoadTexture as a sprite over the whole texture, pivot at the centre.
  static std::shared_ptr<Platform::Sprite> LoadSprite(const ICard& card);
  // The back picture as a readable RGBA texture; null when the card has none. When it is not
  // cached yet it is fetched and null is returned: the widget receives the picture when it
  // arrives (and the file is cached for later calls), unless it has been asked for another card
  // meanwhile. A damaged cached file gives the placeholder and is deleted (fetched again at the
  // next preparation); nothing here throws for a file.
  static std::shared_ptr<Platform::Texture> LoadBackTexture(
      const ICard& card, Platform::Weak<Platform::RawImage> rawImage);

  // Pictures of the preparation's downloads that ended without a picture, by cause, since the
  // last call (which starts the count again).
  struct DownloadFailures {
    int network = 0;
    int storage = 0;
    int picture = 0;
    int Total() const { return network + storage + picture; }
  };
  static DownloadFailures TakeDownloadFailures();
  // The bytes the queued cards' missing pictures take, when every one of them failed earlier in
  // this run after its answer had arrived (so its size is known); nothing otherwise.
  static std::optional<std::int64_t> KnownMissingBytes();

  // Empties the queue and the waiting list and forgets DiskUriConst.
  static void ResetForTests();

 private:
  struct State {
    std::optional<std::string> diskUri;
    std::deque<CardPtr> downloadQueue;
    std::vector<std::shared_ptr<Request>> downloadWaitingList;
    // Back pictures fetched on demand for a widget, still on their way.
    std::vector<std::weak_ptr<Request>> backRequests;
    DownloadFailures failures;
    // Local path of every picture whose last download failed, and its size when known (-1).
    std::unordered_map<std::string, std::int64_t> failedBytes;
  };
  static State& Statics();

  static std::string LocalPath(const std::string& remotePath);
  // The local path when it lies inside the cache directory; otherwise logs the refusal.
  static std::optional<std::string> InsideCache(const std::string& remotePath, const ICard& card);
  static bool ExistsInsideCache(const std::string& remotePath);
  // A picture path that is given, lies inside the cache directory and has no file there yet.
  static bool NeedsFetch(const std::string& remotePath, const ICard& card);
  static std::shared_ptr<Request> IssueDownload(const std::string& remotePath, const ICard& card,
                                                Platform::Weak<Platform::RawImage> rawImage);
  static Platform::Routine DownloadRoutine(std::function<void()> callback);
  // Drops the texture of every request of the waiting list that has ended (only its file is used).
  static void ReleaseArrivedPictures();
  static void NoteOutcome(const Request& request);
};

}  // namespace Corvel::Scripts::Domain
