#pragma once
// The framework's counterpart of the downloader for uploads. Uploads are accepted by the image
// queue and dropped, so there is nothing for it to do: it has no state and no operation.
namespace Quivo::Core::Network::Image {

class NetworkImageUploader {};

}  // namespace Quivo::Core::Network::Image
