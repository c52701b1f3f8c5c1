#pragma once
// The rates and line-up of one gacha series as the server sends it. Filled by Decode; read
// through IGachaInfo.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/api/records/Card.h"
#include "client/api/records/IGachaInfo.h"
#include "client/api/records/JsonField.h"
#include "client/api/records/RecordList.h"

namespace Corvel::Scripts::Data::Entity {

class GachaInfo : public IGachaInfo {
 public:
  const std::string& Rate1() const override { return rate1; }
  const std::string& Rate2() const override { return rate2; }
  const std::string& Rate3() const override { return rate3; }
  const std::string& Rate4() const override { return rate4; }
  std::vector<std::shared_ptr<const ICard>> Cards() const override {
    return cards.Shared<ICard>();
  }

  static std::span<const JsonField<GachaInfo>> Fields();

 private:
  std::string rate1;
  std::string rate2;
  std::string rate3;
  std::string rate4;
  RecordList<Card> cards;
};

}  // namespace Corvel::Scripts::Data::Entity
