#pragma once
// The common view of a picture request of the framework's image queue: where the picture comes
// from and goes to, the widget that receives it, and how far the request has got. Requests are
// shared (std::shared_ptr) between the queue and whoever watches them, and live on the frame
// thread: nothing here is locked.
#include <memory>
#include <string>

#include "platform/core/Ref.h"
#include "platform/media/Texture.h"
#include "platform/ui/RawImage.h"

namespace Quivo::Core::Network::Image {

class INetworkImageRequest {
 public:
  virtual ~INetworkImageRequest() = default;

  // The widget to receive the picture; an empty or destroyed handle receives nothing.
  virtual Platform::Weak<Platform::RawImage> RawImage() const = 0;
  virtual void SetRawImage(Platform::Weak<Platform::RawImage> rawImage) = 0;
  // The picture as a texture once it is available.
  virtual std::shared_ptr<Platform::Texture> ImageInstance() const = 0;
  virtual void SetImageInstance(std::shared_ptr<Platform::Texture> texture) = 0;
  // Local file path of the picture.
  virtual const std::string& ResourcePath() const = 0;
  // Host and path of the remote file, without the scheme.
  virtual const std::string& Endpoint() const = 0;
  // Transfer progress in percent, 0 to 100.
  virtual int Progress() const = 0;
  virtual bool IsDone() const = 0;
  // Set once the request has ended, on success and on failure.
  virtual bool IsForceStop() const = 0;
  virtual void SetIsForceStop(bool stopped) = 0;
};

}  // namespace Quivo::Core::Network::Image
