/*
 * Builds download and upload requests as shared objects by moving the arguments into them, and
 * starts nothing: a download is served only once it has been passed to
 * NetworkImageManager::Enqueue, as NetworkImageManager::Download does.
 */
#include "client/cards/NetworkImageProvider.h"

#include <utility>

namespace Quivo::Core::Network::Image {

std::shared_ptr<NetworkImageDownloadRequest> NetworkImageProvider::Download(
    std::string endpoint, std::string downloadPath, Platform::Weak<Platform::RawImage> rawImage) {
  return std::make_shared<NetworkImageDownloadRequest>(std::move(endpoint), std::move(downloadPath),
                                                       std::move(rawImage));
}

std::shared_ptr<NetworkImageUploadRequest> NetworkImageProvider::Upload(
    std::shared_ptr<Platform::Texture> texture, std::string endpoint) {
  return std::make_shared<NetworkImageUploadRequest>(std::move(texture), std::move(endpoint));
}

}  // namespace Quivo::Core::Network::Image
