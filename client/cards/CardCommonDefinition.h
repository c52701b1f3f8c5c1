#pragma once
// The template a card view is built from, supplied with a screen definition ("cardTemplate").
// Nothing in the client reads it; it is kept so that screens built for it load.
#include "platform/core/Engine.h"

namespace Corvel::Scripts::Data::Definition {

class CardCommonDefinition : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<CardCommonDefinition>& f) {
    f.Add("cardTemplate", &CardCommonDefinition::cardTemplate);
  }
  const Platform::TemplateRef& CardBaseObject() const { return cardTemplate; }

 private:
  Platform::TemplateRef cardTemplate;
};

}  // namespace Corvel::Scripts::Data::Definition
