#pragma once
// The card master list. The cards are shared, never copied, so the catalogue and every screen
// hold the same objects for the whole run; any one card keeps the whole list alive.
#include <memory>
#include <span>
#include <vector>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/Card.h"
#include "client/api/records/ICard.h"
#include "client/api/records/JsonField.h"
#include "client/api/records/RecordList.h"

namespace Corvel::Scripts::Data::Response {

class GetAllCardResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  // A new list on every call; the elements are shared.
  std::vector<std::shared_ptr<const Entity::ICard>> Data() const {
    return data.Shared<Entity::ICard>();
  }

  static std::span<const JsonField<GetAllCardResponse>> Fields();

 private:
  RecordList<Entity::Card> data;
};

}  // namespace Corvel::Scripts::Data::Response
