#pragma once
// A picture to fetch from the image host and save as a file. It ends either with the file saved
// and ImageInstance set, or failed: Progress 100 and IsForceStop set, but no texture (and no
// file). Callers watch IsDone() and then read ImageInstance().
#include <memory>
#include <string>

#include "client/cards/INetworkImageRequest.h"

namespace Quivo::Core::Network::Image {

class NetworkImageDownloadRequest : public INetworkImageRequest {
 public:
  NetworkImageDownloadRequest(std::string endpoint, std::string downloadPath,
                              Platform::Weak<Platform::RawImage> rawImage);

  Platform::Weak<Platform::RawImage> RawImage() const override { return rawImage; }
  void SetRawImage(Platform::Weak<Platform::RawImage> value) override { rawImage = value; }
  std::shared_ptr<Platform::Texture> ImageInstance() const override { return imageInstance; }
  void SetImageInstance(std::shared_ptr<Platform::Texture> texture) override {
    imageInstance = std::move(texture);
  }
  const std::string& ResourcePath() const override { return resourcePath; }
  const std::string& Endpoint() const override { return endpoint; }
  int Progress() const override { return progress; }
  void SetProgress(int value) { progress = value; }
  // Finished with a picture, or ended either way.
  bool IsDone() const override { return (progress >= 100 && imageInstance) || isForceStop; }
  bool IsForceStop() const override { return isForceStop; }
  void SetIsForceStop(bool stopped) override { isForceStop = stopped; }

 private:
  Platform::Weak<Platform::RawImage> rawImage;
  std::shared_ptr<Platform::Texture> imageInstance;
  std::string resourcePath;
  std::string endpoint;
  int progress = 0;
  bool isForceStop = false;
};

}  // namespace Quivo::Core::Network::Image
