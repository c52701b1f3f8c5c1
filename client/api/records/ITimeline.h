#pragma once
// One line of the home screen's news ticker as the rest of the app sees it: read-only, shared
// as std::shared_ptr<const ITimeline>.
#include <string>

namespace Corvel::Scripts::Data::Entity {

class ITimeline {
 public:
  virtual ~ITimeline() = default;

  virtual const std::string& UserName() const = 0;
  virtual const std::string& ThumbnailUrl() const = 0;
  virtual const std::string& CardId() const = 0;
  // The text shown on the ticker.
  virtual const std::string& Message() const = 0;
};

}  // namespace Corvel::Scripts::Data::Entity
