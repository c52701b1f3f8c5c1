/*
 * Fixes an upload's texture and endpoint at construction and leaves the widget unset until
 * SetRawImage.
 */
#include "client/cards/NetworkImageUploadRequest.h"

#include <stdexcept>
#include <utility>

namespace Quivo::Core::Network::Image {

NetworkImageUploadRequest::NetworkImageUploadRequest(
    std::shared_ptr<Platform::Texture> imageInstance, std::string endpoint)
    : imageInstance(std::move(imageInstance)), endpoint(std::move(endpoint)) {}

void NetworkImageUploadRequest::SetImageInstance(std::shared_ptr<Platform::Texture>) {
  // Throws for null too, and the texture from construction stays in place.
  throw std::logic_error("アップロード対象のインスタンスに対してアクセスはできません。");
}

}  // namespace Quivo::Core::Network::Image
