#pragma once
// The framework's picture queue: one process-wide component on the framework's host object
// "Quivo_Instance". Download requests are served one at a time in the order they were queued;
// each is served to its end (success or failure) before the next one starts. Upload requests are
// accepted and dropped. A queued entry that is neither (an empty one) ends the processor with an
// error, after which nothing more is served until a new manager exists.
//
// The queue lives on the frame thread; the pictures' decoding and saving run on Worker(), one
// background thread shared by every download. Up to kDownloadsAhead downloads are taken from the
// queue at a time and put in the HTTP client's sequence, so the next picture is fetched while the
// worker decodes the previous one and leaves as soon as the previous answer is in; still only one
// is on the wire at a time, they leave in queue order, and they end in queue order.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "client/cards/INetworkImageRequest.h"
#include "client/cards/NetworkImageDownloadRequest.h"
#include "client/frame/FrameworkSingletonBehaviour.h"
#include "platform/core/BackgroundWorker.h"

namespace Quivo::Core::Network::Image {

class NetworkImageManager : public Quivo::Core::SingletonBehaviour<NetworkImageManager> {
 public:
  // Makes a download request, queues it on the manager (created when needed) and returns it at
  // once. `endpoint` is host and path without "https://"; `downloadPath` the file to write.
  static std::shared_ptr<NetworkImageDownloadRequest> Download(
      std::string endpoint, std::string downloadPath,
      Platform::Weak<Platform::RawImage> rawImage = {});
  // Queues any request (an upload is accepted and dropped).
  static void Enqueue(std::shared_ptr<INetworkImageRequest> request);

  std::size_t QueuedCount() const { return requestQueue.size(); }
  // Answers held at most at once (in flight, waiting to leave, or being decoded): bounds the
  // memory of bodies when the network outruns the worker.
  static constexpr std::size_t kDownloadsAhead = 8;

  // The thread that decodes and saves downloaded pictures.
  static Platform::BackgroundWorker& Worker();
  // Waits for the worker's jobs (so no file is written after a test has removed its directory)
  // and forgets the instance; the next use makes a new manager with an empty queue.
  static void ResetForTests();

  void Start() override;

 private:
  Platform::Routine ProcessRoutine();

  std::deque<std::shared_ptr<INetworkImageRequest>> requestQueue;
};

}  // namespace Quivo::Core::Network::Image
