#pragma once
// A picture to send to a host. The image queue accepts such requests but drops them: nothing is
// ever sent, so Progress stays 0 and IsDone false. The texture to send can be read but not
// replaced.
#include <memory>
#include <string>

#include "client/cards/INetworkImageRequest.h"

namespace Quivo::Core::Network::Image {

class NetworkImageUploadRequest : public INetworkImageRequest {
 public:
  NetworkImageUploadRequest(std::shared_ptr<Platform::Texture> imageInstance, std::string endpoint);

  Platform::Weak<Platform::RawImage> RawImage() const override { return rawImage; }
  void SetRawImage(Platform::Weak<Platform::RawImage> value) override { rawImage = value; }
  std::shared_ptr<Platform::Texture> ImageInstance() const override { return imageInstance; }
  // Refused: throws std::logic_error.
  void SetImageInstance(std::shared_ptr<Platform::Texture> texture) override;
  const std::string& ResourcePath() const override { return resourcePath; }
  const std::string& Endpoint() const override { return endpoint; }
  int Progress() const override { return 0; }
  bool IsDone() const override { return false; }
  bool IsForceStop() const override { return isForceStop; }
  void SetIsForceStop(bool stopped) override { isForceStop = stopped; }

 private:
  std::shared_ptr<Platform::Texture> imageInstance;
  Platform::Weak<Platform::RawImage> rawImage;
  std::string resourcePath;
  std::string endpoint;
  bool isForceStop = false;
};

}  // namespace Quivo::Core::Network::Image
