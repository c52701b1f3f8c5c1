#pragma once
// The home screen's timeline lines.
#include <memory>
#include <span>
#include <vector>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/ITimeline.h"
#include "client/api/records/JsonField.h"
#include "client/api/records/Timeline.h"

namespace Corvel::Scripts::Data::Response {

class TimelineResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  // A new list on every call; the elements are shared.
  std::vector<std::shared_ptr<const Entity::ITimeline>> Data() const {
    return {data.begin(), data.end()};
  }

  static std::span<const JsonField<TimelineResponse>> Fields();

 private:
  std::vector<std::shared_ptr<const Entity::Timeline>> data;
};

}  // namespace Corvel::Scripts::Data::Response
