#pragma once
// A card picture supplied with a screen definition ("cardImage"). Nothing in the client reads it;
// it is kept so that screens built for it load.
#include <memory>

#include "platform/core/Engine.h"
#include "platform/media/Texture.h"
#include "platform/ui/MediaFields.h"

namespace Corvel::Scripts::Data::Definition {

class CardDefinition : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<CardDefinition>& f) {
    f.Add("cardImage", &CardDefinition::cardImage);
  }
  const std::shared_ptr<Platform::Texture>& CardImage() const { return cardImage; }

 private:
  std::shared_ptr<Platform::Texture> cardImage;
};

}  // namespace Corvel::Scripts::Data::Definition
