#pragma once
// Makes the framework's picture requests; queueing them is the image manager's business.
#include <memory>
#include <string>

#include "client/cards/NetworkImageDownloadRequest.h"
#include "client/cards/NetworkImageUploadRequest.h"

namespace Quivo::Core::Network::Image {

class NetworkImageProvider {
 public:
  static std::shared_ptr<NetworkImageDownloadRequest> Download(
      std::string endpoint, std::string downloadPath, Platform::Weak<Platform::RawImage> rawImage);
  static std::shared_ptr<NetworkImageUploadRequest> Upload(
      std::shared_ptr<Platform::Texture> texture, std::string endpoint);
};

}  // namespace Quivo::Core::Network::Image
