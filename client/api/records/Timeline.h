#pragma once
// One timeline line as the server sends it. Filled by Decode; read through ITimeline.
#include <span>
#include <string>

#include "client/api/records/ITimeline.h"
#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Entity {

class Timeline : public ITimeline {
 public:
  const std::string& UserName() const override { return userName; }
  const std::string& ThumbnailUrl() const override { return thumbnailUrl; }
  const std::string& CardId() const override { return cardId; }
  const std::string& Message() const override { return message; }

  static std::span<const JsonField<Timeline>> Fields();

 private:
  std::string message;
  std::string userName;
  std::string thumbnailUrl;
  std::string cardId;
};

}  // namespace Corvel::Scripts::Data::Entity
