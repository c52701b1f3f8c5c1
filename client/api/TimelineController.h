#pragma once
// The home screen's news lines.
// Every operation returns at once; the payload arrives through `callback` on a later frame, or
// the failure text through `error` after the server-failure popup. Either may be empty.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/ITimeline.h"

namespace Corvel::Scripts::Controller {

class TimelineController {
 public:
  using ErrorCallback = std::function<void(const std::string&)>;
  using TimelineCallback =
      std::function<void(std::vector<std::shared_ptr<const Data::Entity::ITimeline>>)>;

  static void GetRequest(TimelineCallback callback, ErrorCallback error);
};

}  // namespace Corvel::Scripts::Controller
