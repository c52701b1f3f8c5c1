#pragma once
// A picture to fetch from the image host and save as a file. It ends either with the file saved
// and ImageInstance set, or failed: Progress 100 and IsForceStop set, but no texture (and no
// file). Callers watch IsDone() and then read ImageInstance().
#include <cstdint>
#include <memory>
#include <string>

#include "client/cards/INetworkImageRequest.h"

namespace Quivo::Core::Network::Image {

class NetworkImageDownloadRequest : public INetworkImageRequest {
 public:
  // Why a request ended without a picture.
  enum class Failure {
    None,
    Network,  // no answer, or an HTTP error status
    Storage,  // the picture could not be written to the cache directory
    Picture,  // the answer is not a complete JPEG or PNG image
  };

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
  Failure FailureKind() const { return failure; }
  // The size of the picture as the host sent it, when it arrived (-1 otherwise).
  std::int64_t ReceivedBytes() const { return receivedBytes; }
  void SetFailure(Failure kind, std::int64_t bytes) {
    failure = kind;
    receivedBytes = bytes;
  }

 private:
  Platform::Weak<Platform::RawImage> rawImage;
  std::shared_ptr<Platform::Texture> imageInstance;
  std::string resourcePath;
  std::string endpoint;
  int progress = 0;
  bool isForceStop = false;
  Failure failure = Failure::None;
  std::int64_t receivedBytes = -1;
};

}  // namespace Quivo::Core::Network::Image
