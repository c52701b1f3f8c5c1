/*
 * Keeps card pictures as files under the cache directory, fetches missing ones and turns files
 * into textures. A card's relative path becomes a file path through LocalPath and is checked to
 * lie below the cache root before the file is looked up, fetched, read or deleted. In a download
 * run the routine turns queued cards into requests on the waiting list, then notes how those
 * ended; failure counts and known sizes are answered from these notes. The shared State has no
 * lock, so calls belong on one thread. Back pictures fetched on demand bypass the queue and the
 * waiting list.
 */
#include "client/cards/CardResourceManager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "client/cards/CardPlaceholder.h"
#include "client/cards/NetworkImageManager.h"
#include "client/frame/CoroutineManager.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/media/ImageFile.h"
#include "platform/os/CacheDirectory.h"

namespace Corvel::Scripts::Domain {

namespace fs = std::filesystem;

namespace {

std::string WithoutLeadingSlashes(const std::string& path) {
  // For "//cards/7.jpg" the first other character is at 2, giving "cards/7.jpg". An empty path or
  // one of slashes alone gives an empty string; passing npos to substr would throw.
  std::size_t start = path.find_first_not_of('/');
  return start == std::string::npos ? std::string() : path.substr(start);
}

// Whether `path`, with symlinks of its existing part resolved and ".." applied, lies strictly
// below `root`.
bool ResolvesBelow(const fs::path& root, const fs::path& path) {
  // weakly_canonical accepts a path whose last parts do not exist yet, as with a picture still to
  // be fetched. An error on either path counts as outside.
  std::error_code ec;
  fs::path base = fs::weakly_canonical(root, ec);
  if (ec) return false;
  fs::path target = fs::weakly_canonical(path, ec);
  if (ec) return false;
  // Compares whole path components, not characters: with root /data/cache, /data/cache/a/1.jpg
  // uses up the root with "a" left over and passes, /data/cache2/1.jpg differs at "cache2" and
  // fails, and the root itself leaves nothing over and fails.
  auto [b, t] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
  return b == base.end() && t != target.end();
}

}  // namespace

CardResourceManager::State& CardResourceManager::Statics() {
  static State state;
  return state;
}

// Assigns into the existing object, so a State reference held across frames, as in
// DownloadRoutine, stays valid.
void CardResourceManager::ResetForTests() {
  Statics() = State{};
}

const std::string& CardResourceManager::DiskUriConst() {
  State& s = Statics();
  // The optional tells "not read yet" from an empty setting. A later change of the setting has no
  // effect until the State is reset.
  if (!s.diskUri) {
    // Trailing slashes go because IssueDownload puts its own "/" between host and path.
    std::string host = Platform::Settings::Get("image_host");
    while (!host.empty() && host.back() == '/') host.pop_back();
    s.diskUri = std::move(host);
  }
  return *s.diskUri;
}

// Joins strings and checks nothing: "/data/cache/" and "/cards/7.jpg" give
// "/data/cache/cards/7.jpg", and ".." segments stay in. KnownMissingBytes looks sizes up by this
// exact form.
std::string CardResourceManager::LocalPath(const std::string& remotePath) {
  std::string dir = Platform::CacheDirectory::Path();
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir + "/" + WithoutLeadingSlashes(remotePath);
}

// The path is unchecked: a caller that opens the file has to test that it lies inside the cache,
// as CardTextureLoader does on its worker.
std::string CardResourceManager::GetLocalCachePath(const ICard& card) {
  return LocalPath(card.AssetBundlePath());
}

std::string CardResourceManager::GetBackLocalCachePath(const ICard& card) {
  return LocalPath(card.BackImagePath());
}

bool CardResourceManager::HasBackImage(const ICard& card) {
  return !card.BackImagePath().empty();
}

// A refused path answers false like an absent file, and without the log line that InsideCache
// writes.
bool CardResourceManager::ExistsInsideCache(const std::string& remotePath) {
  std::string path = LocalPath(remotePath);
  if (!ResolvesBelow(Platform::CacheDirectory::Path(), path)) return false;
  std::error_code ec;
  return fs::exists(path, ec);
}

bool CardResourceManager::ExistsLocalFrontImage(const ICard& card) {
  return ExistsInsideCache(card.AssetBundlePath());
}

bool CardResourceManager::ExistsLocalBackImage(const ICard& card) {
  return ExistsInsideCache(card.BackImagePath());
}

bool CardResourceManager::ExistsLocalImage(const ICard& card) {
  return ExistsLocalFrontImage(card) && (!HasBackImage(card) || ExistsLocalBackImage(card));
}

std::optional<std::string> CardResourceManager::InsideCache(const std::string& remotePath,
                                                            const ICard& card) {
  std::string path = LocalPath(remotePath);
  // Returns the joined path, not the resolved one, so it equals what LocalPath gives elsewhere.
  if (ResolvesBelow(Platform::CacheDirectory::Path(), path)) return path;
  Platform::Log::Error("The picture path \"" + remotePath + "\" of card " + card.Id() +
                       " leads outside the cache directory, so it is neither fetched nor read; "
                       "correct the card's path on the server.");
  return std::nullopt;
}

bool CardResourceManager::NeedsFetch(const std::string& remotePath, const ICard& card) {
  // No path: nothing to fetch. A refused path is logged and never fetched either: counting it as
  // missing would ask the download question again at every start.
  if (remotePath.empty()) return false;
  std::optional<std::string> path = InsideCache(remotePath, card);
  if (!path) return false;
  // A failed lookup makes exists return false, so a file that cannot be examined counts as missing
  // and is queued.
  std::error_code ec;
  return !fs::exists(*path, ec);
}

// Called for an ended request just before it leaves the waiting list. Success forgets an earlier
// failure of the same file; failure raises the count of its cause and overwrites the recorded
// size. So failures counts attempts, while failedBytes holds the last result per file.
void CardResourceManager::NoteOutcome(const Request& request) {
  State& s = Statics();
  // An arrived picture may have given its pixels back already (ReleaseArrivedPictures): the
  // request's own failure, not its texture, tells how it ended.
  if (request.FailureKind() == Request::Failure::None) {
    s.failedBytes.erase(request.ResourcePath());
    return;
  }
  switch (request.FailureKind()) {
    case Request::Failure::Storage:
      ++s.failures.storage;
      break;
    case Request::Failure::Picture:
      ++s.failures.picture;
      break;
    // A kind without a case of its own is counted as network.
    default:
      ++s.failures.network;
      break;
  }
  s.failedBytes[request.ResourcePath()] = request.ReceivedBytes();
}

CardResourceManager::DownloadFailures CardResourceManager::TakeDownloadFailures() {
  // Reads and zeroes in one step. failedBytes stays, so KnownMissingBytes still has its sizes
  // afterwards.
  return std::exchange(Statics().failures, DownloadFailures{});
}

// Gives a sum only when it is complete. Two missing pictures recorded at 80,000 and 120,000 bytes
// give 200,000; if one was recorded as -1, or has no record, there is no answer rather than a
// partial one.
std::optional<std::int64_t> CardResourceManager::KnownMissingBytes() {
  State& s = Statics();
  if (s.downloadQueue.empty()) return std::nullopt;
  std::int64_t total = 0;
  auto add = [&](const std::string& remotePath) {
    auto it = s.failedBytes.find(LocalPath(remotePath));
    if (it == s.failedBytes.end() || it->second < 0) return false;
    total += it->second;
    return true;
  };
  // The same test as NeedsFetch without the log line. Pictures that are refused, present or
  // without a path add nothing to the total.
  auto missing = [](const std::string& remotePath) {
    if (remotePath.empty()) return false;
    const std::string path = LocalPath(remotePath);
    std::error_code ec;
    return ResolvesBelow(Platform::CacheDirectory::Path(), path) && !fs::exists(path, ec);
  };
  for (const CardPtr& card : s.downloadQueue) {
    if (missing(card->AssetBundlePath()) && !add(card->AssetBundlePath())) return std::nullopt;
    if (missing(card->BackImagePath()) && !add(card->BackImagePath())) return std::nullopt;
  }
  return total;
}

void CardResourceManager::CardPreparationInitialize(CardPtr card) {
  if (!card) return;
  // One missing picture is enough to queue the card. The routine looks at both pictures again when
  // it takes the card, so a file that arrived meanwhile is not requested.
  if (!NeedsFetch(card->AssetBundlePath(), *card) &&
      !(HasBackImage(*card) && NeedsFetch(card->BackImagePath(), *card))) {
    return;
  }
  Statics().downloadQueue.push_back(std::move(card));
}

int CardResourceManager::GetDownloadQueueCount() {
  return static_cast<int>(Statics().downloadQueue.size());
}

// Ended requests stay counted while cards are still queued, because the routine removes them in
// its second phase.
int CardResourceManager::GetWaitingDownloadCount() {
  return static_cast<int>(Statics().downloadWaitingList.size());
}

void CardResourceManager::StartDownloadOperation(std::function<void()> callback) {
  // Without a runner nothing starts: the queue stays as it is and the callback is dropped.
  if (auto* runner = Application::Manager::CoroutineManager::Instance()) {
    runner->StartCoroutineRequest(DownloadRoutine(std::move(callback)));
  }
}

// Null means a refused path. An empty rawImage downloads for the cache alone, as the preparation
// does.
std::shared_ptr<CardResourceManager::Request> CardResourceManager::IssueDownload(
    const std::string& remotePath, const ICard& card, Platform::Weak<Platform::RawImage> rawImage) {
  std::optional<std::string> path = InsideCache(remotePath, card);
  if (!path) return nullptr;
  return Quivo::Core::Network::Image::NetworkImageManager::Download(
      DiskUriConst() + "/" + remotePath, *path, std::move(rawImage));
}

// Drops textures, not requests: the entries stay listed so that DownloadRoutine can still note
// their outcome.
void CardResourceManager::ReleaseArrivedPictures() {
  for (const auto& request : Statics().downloadWaitingList) {
    if (request->IsDone() && request->ImageInstance()) request->SetImageInstance(nullptr);
  }
}

// Works in two phases: one card a frame goes from the queue to requests, then the waiting list is
// polled once a frame until it is empty. The callback is taken by value because it has to live in
// the coroutine's frame across the suspensions.
Platform::Routine CardResourceManager::DownloadRoutine(std::function<void()> callback) {
  State& s = Statics();
  if (s.downloadQueue.empty()) co_return;
  while (!s.downloadQueue.empty()) {
    CardPtr card = std::move(s.downloadQueue.front());
    s.downloadQueue.pop_front();
    if (!ExistsLocalFrontImage(*card)) {
      // A null request must stay out of the list, whose entries are dereferenced without a test.
      if (auto request = IssueDownload(card->AssetBundlePath(), *card, {})) {
        s.downloadWaitingList.push_back(std::move(request));
      }
    }
    if (HasBackImage(*card) && !ExistsLocalBackImage(*card)) {
      if (auto request = IssueDownload(card->BackImagePath(), *card, {})) {
        s.downloadWaitingList.push_back(std::move(request));
      }
    }
    // Pictures that have arrived already give their pixels back now rather than all at once
    // after the last card (a few hundred megabytes freed in one frame, tens of milliseconds).
    ReleaseArrivedPictures();
    co_await Platform::NextFrame();
  }
  for (;;) {
    // Ended requests are collected first, because erasing from the vector inside the loop over it
    // would invalidate the loop's iterators.
    std::vector<std::shared_ptr<Request>> noted;
    for (const auto& request : s.downloadWaitingList) {
      if (request->IsDone()) {
        Platform::Log::Info("Remove request:" + request->Endpoint());
        noted.push_back(request);
      }
    }
    for (const auto& request : noted) {
      NoteOutcome(*request);
      request->SetImageInstance(nullptr);
      auto& list = s.downloadWaitingList;
      list.erase(std::remove(list.begin(), list.end(), request), list.end());
    }
    co_await Platform::NextFrame();
    // Tested after the frame's wait, so the callback comes a frame later even when no request was
    // issued at all.
    if (s.downloadWaitingList.empty()) {
      if (callback) callback();
      co_return;
    }
  }
}

std::shared_ptr<Platform::Texture> CardResourceManager::LoadTexture(const ICard& card) {
  auto texture =
      Platform::Texture::Create(TextureWidth, TextureHeight, Platform::PixelFormat::RGB24);
  std::optional<std::string> path = InsideCache(card.AssetBundlePath(), card);
  bool loaded = false;
  if (path) {
    try {
      Platform::ImageFile::LoadInto(*texture, *path);
      loaded = true;
    } catch (const std::exception& e) {
      Platform::Log::Warning(std::string("The cached front picture of card ") + card.Id() +
                             " cannot be shown (" + e.what() +
                             "); it shows a placeholder and is fetched again at the next "
                             "preparation.");
      // Deleting the file is what makes NeedsFetch queue the card again. The error_code form keeps
      // a failed removal from throwing out of the handler.
      std::error_code ec;
      fs::remove(*path, ec);
    }
  }
  // Reached for a refused path and for a failed decode. The placeholder's 654 × 910 RGB24 pixels
  // are 1,785,420 bytes, matching the size and format the texture was created with, so both pairs
  // of constants have to change together.
  if (!loaded) texture->SetPixels(CardPlaceholder::Pixels());
  texture->Compress();
  // Comes last: the pixels have to be in place and compressed before the CPU copy goes.
  texture->ReleaseCpuCopy();
  return texture;
}

std::shared_ptr<Platform::Sprite> CardResourceManager::LoadSprite(const ICard& card) {
  return Platform::Sprite::Create(LoadTexture(card));
}

std::shared_ptr<Platform::Texture> CardResourceManager::LoadBackTexture(
    const ICard& card, Platform::Weak<Platform::RawImage> rawImage) {
  // The widget now shows this card: a back picture still on its way for an earlier card must not
  // land on it.
  State& s = Statics();
  // One pass forgets requests that ended or were destroyed and detaches this widget from one still
  // running. The widget is tested for null first; otherwise a null rawImage would match requests
  // whose own widget has died.
  std::erase_if(s.backRequests, [&](const std::weak_ptr<Request>& weak) {
    std::shared_ptr<Request> request = weak.lock();
    if (!request || request->IsDone()) return true;
    if (rawImage.Get() && request->RawImage().Get() == rawImage.Get()) {
      request->SetRawImage({});
      return true;
    }
    return false;
  });
  if (!HasBackImage(card)) return nullptr;
  std::optional<std::string> path = InsideCache(card.BackImagePath(), card);
  if (!path) return nullptr;
  std::error_code ec;
  if (!fs::exists(*path, ec)) {
    auto request = IssueDownload(card.BackImagePath(), card, std::move(rawImage));
    if (!request) return nullptr;
    // Held weakly: the list serves to find the widget's request again, not to keep it alive.
    s.backRequests.push_back(request);
    return request->ImageInstance();
  }
  // Neither compressed nor stripped of its CPU copy, unlike the front, so that the caller can read
  // the pixels.
  auto texture =
      Platform::Texture::Create(TextureWidth, TextureHeight, Platform::PixelFormat::RGBA32);
  try {
    Platform::ImageFile::LoadInto(*texture, *path);
  } catch (const std::exception& e) {
    Platform::Log::Warning(std::string("The cached back picture of card ") + card.Id() +
                           " cannot be shown (" + e.what() +
                           "); it shows a placeholder and is fetched again at the next "
                           "preparation.");
    fs::remove(*path, ec);
    return CardPlaceholder::CreateTexture();
  }
  return texture;
}

}  // namespace Corvel::Scripts::Domain
