#pragma once
#include <memory>
#include <vector>

#include "client/api/MulticastCallback.h"
#include "client/api/records/ICard.h"
namespace Corvel::Application::Manager {
class CardManager {
 public:
  using Callback = Scripts::Controller::Core::MulticastCallback<>;
  static CardManager& Instance() {
    static CardManager m;
    return m;
  }
  const std::vector<std::shared_ptr<const Scripts::Data::Entity::ICard>>& CardList() const {
    return list;
  }
  const Callback& CardDataUpdateSuccessCallback() const { return ok; }
  void SetCardDataUpdateSuccessCallback(Callback c) { ok = std::move(c); }
  const Callback& CardDataUpdateErrorCallback() const { return err; }
  void SetCardDataUpdateErrorCallback(Callback c) { err = std::move(c); }
  void CardDataUpdateRequest() { ok(); }

 private:
  std::vector<std::shared_ptr<const Scripts::Data::Entity::ICard>> list;
  Callback ok, err;
};
}  // namespace Corvel::Application::Manager
