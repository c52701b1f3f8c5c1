/*
 * A new request has progress 0, no texture and no stop flag, so IsDone() is false until a
 * downloader ends it.
 */
#include "client/cards/NetworkImageDownloadRequest.h"

#include <utility>

namespace Quivo::Core::Network::Image {

NetworkImageDownloadRequest::NetworkImageDownloadRequest(
    std::string endpoint, std::string downloadPath, Platform::Weak<Platform::RawImage> rawImage)
    : rawImage(std::move(rawImage)),
      resourcePath(std::move(downloadPath)),
      endpoint(std::move(endpoint)) {}

}  // namespace Quivo::Core::Network::Image
