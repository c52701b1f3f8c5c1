#pragma once
// The total download size of the card pictures, in megabytes.
// Every operation returns at once; the payload arrives through `callback` on a later frame, or
// the failure text through `error` after the server-failure popup. Either may be empty.
#include <functional>
#include <string>

namespace Corvel::Scripts::Controller {

class FileSizeController {
 public:
  using ErrorCallback = std::function<void(const std::string&)>;
  using SizeCallback = std::function<void(float)>;

  static void GetDownloadCardsFileSize(SizeCallback callback, ErrorCallback error);
};

}  // namespace Corvel::Scripts::Controller
