/*
 * Passes picture requests from callers to a single coroutine that serves them one by one. Download
 * has the provider build a request, and Enqueue appends it to the instance's deque. The routine
 * begun in Start pops from the front, waits for the downloader to finish and only then looks at
 * the deque again.
 */
#include "client/cards/NetworkImageManager.h"

#include <stdexcept>
#include <utility>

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
  // Without an instance the request is dropped silently, and Download still returns it, never to
  // be served.
  if (NetworkImageManager* manager = Instance())
    manager->requestQueue.push_back(std::move(request));
}

Platform::BackgroundWorker& NetworkImageManager::Worker() {
  // Built at first use and independent of any manager instance, so ResetStatics does not end its
  // jobs.
  static Platform::BackgroundWorker worker;
  return worker;
}

void NetworkImageManager::ResetForTests() {
  Worker().Drain();
  ResetStatics();
}

void NetworkImageManager::Start() {
  StartRoutine(ProcessRoutine());
}

Platform::Routine NetworkImageManager::ProcessRoutine() {
  for (;;) {
    if (requestQueue.empty()) {
      co_await Platform::NextFrame();
      continue;
    }
    // Popped before it is served, so QueuedCount leaves out the request in progress.
    std::shared_ptr<INetworkImageRequest> next = std::move(requestQueue.front());
    requestQueue.pop_front();
    if (auto download = std::dynamic_pointer_cast<NetworkImageDownloadRequest>(next)) {
      // Lives in this coroutine's frame across the co_await, so its members stay valid while the
      // child routine runs.
      NetworkImageDownloader downloader(std::move(download));
      co_await downloader.StartDownloadRoutine();
      continue;
    }
    if (std::dynamic_pointer_cast<NetworkImageUploadRequest>(next)) {
      co_await Platform::NextFrame();
      continue;
    }
    co_await Platform::NextFrame();
    throw std::runtime_error("指定されたリクエストはDownloadもしくはUpload処理に該当しません。");
  }
}

}  // namespace Quivo::Core::Network::Image
