#pragma once
// The card master list.
// Every operation returns at once; the payload arrives through `callback` on a later frame, or
// the failure text through `error` after the server-failure popup. Either may be empty.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/ICard.h"

namespace Corvel::Scripts::Controller {

class CardController {
 public:
  using ErrorCallback = std::function<void(const std::string&)>;
  using CardsCallback =
      std::function<void(std::vector<std::shared_ptr<const Data::Entity::ICard>>)>;

  static void GetAllCardList(CardsCallback callback, ErrorCallback error);
};

}  // namespace Corvel::Scripts::Controller
