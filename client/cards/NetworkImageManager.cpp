/*
 * Drives the picture queue from one coroutine that lasts as long as the manager. Each pass
 * advances the downloads already taken, ends the finished ones from the front, refills from
 * requestQueue and then waits a frame. Requests reach it through Enqueue(), which Download() also
 * uses.
 */
#include "client/cards/NetworkImageManager.h"

#include <stdexcept>
#include <utility>

#include "client/api/ApiHttpClient.h"
#include "client/cards/NetworkImageDownloader.h"
#include "client/cards/NetworkImageProvider.h"
#include "client/cards/NetworkImageUploadRequest.h"

namespace Quivo::Core::Network::Image {

std::shared_ptr<NetworkImageDownloadRequest> NetworkImageManager::Download(
    std::string endpoint, std::string downloadPath, Platform::Weak<Platform::RawImage> rawImage) {
  auto request = NetworkImageProvider::Download(std::move(endpoint), std::move(downloadPath),
                                                std::move(rawImage));
  Enqueue(request);
  return request;
}

void NetworkImageManager::Enqueue(std::shared_ptr<INetworkImageRequest> request) {
  if (NetworkImageManager* manager = Instance())
    manager->requestQueue.push_back(std::move(request));
}

Platform::BackgroundWorker& NetworkImageManager::Worker() {
  // Created on first use and independent of any manager, so it survives ResetStatics().
  static Platform::BackgroundWorker worker;
  return worker;
}

void NetworkImageManager::ResetForTests() {
  // Drained first, while jobs may still be writing files.
  Worker().Drain();
  ResetStatics();
}

void NetworkImageManager::Start() {
  StartRoutine(ProcessRoutine());
}

Platform::Routine NetworkImageManager::ProcessRoutine() {
  // The downloads taken from the queue and not yet ended, in queue order.
  std::deque<NetworkImageDownloader> serving;
  for (;;) {
    // Every download is advanced, not just the front one, so an answer further back can start
    // decoding while the front is still busy.
    for (NetworkImageDownloader& downloader : serving) downloader.Advance(false);
    while (!serving.empty()) {
      serving.front().Advance(true);
      // A finished download behind an unfinished one waits here, which keeps the ends in queue
      // order. Several can end in one frame if they are ready in a row.
      if (!serving.front().CanEnd()) break;
      serving.front().End();
      serving.pop_front();
    }
    Platform::HttpClient& client = Corvel::Scripts::Controller::Core::ApiHttpClient::Get();
    bool sent = false;
    while (serving.size() < kDownloadsAhead && !requestQueue.empty()) {
      auto download = std::dynamic_pointer_cast<NetworkImageDownloadRequest>(requestQueue.front());
      // Anything else stays at the head of the queue and holds back the downloads behind it until
      // serving is empty.
      if (!download) break;
      requestQueue.pop_front();
      serving.emplace_back(std::move(download));
      serving.back().Send(client);
      sent = true;
    }
    // One non-blocking round at once, so the first request leaves in this frame rather than at
    // the next frame's pump.
    if (sent) client.Step();
    if (!serving.empty() || requestQueue.empty()) {
      co_await Platform::NextFrame();
      continue;
    }
    // Not a download, and every download before it has ended.
    std::shared_ptr<INetworkImageRequest> next = std::move(requestQueue.front());
    requestQueue.pop_front();
    if (std::dynamic_pointer_cast<NetworkImageUploadRequest>(next)) {
      co_await Platform::NextFrame();
      continue;
    }
    co_await Platform::NextFrame();
    // Leaves the coroutine for good, so the loop does not resume with the entries still queued.
    throw std::runtime_error("指定されたリクエストはDownloadもしくはUpload処理に該当しません。");
  }
}

}  // namespace Quivo::Core::Network::Image
