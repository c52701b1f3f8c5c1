#pragma once
// A small holder of one button of the gacha screen, supplied by the screen definition. Nothing
// reads it; it stays so that definitions naming it keep loading.
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace Corvel::Application::Context {

class GachaContext : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<GachaContext>& f) {
    f.Add("gachaRequestButton", &GachaContext::gachaRequestButton);
  }

  Platform::Button* GachaRequestButton() const { return gachaRequestButton.Get(); }

 private:
  Platform::Weak<Platform::Button> gachaRequestButton;
};

}  // namespace Corvel::Application::Context
