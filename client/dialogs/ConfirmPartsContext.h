#pragma once
// The widgets of the "confirm" screen, supplied by the screen definition. The option button
// template must have a child named optionButtonObjectName carrying a Button and a child named
// optionTextObjectName carrying a Text. Nothing of the client binds closeButton or outerButton.
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace Quivo::Core::Confirm {

class ConfirmPartsContext : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<ConfirmPartsContext>& f) {
    f.Add("container", &ConfirmPartsContext::container)
        .Add("window", &ConfirmPartsContext::window)
        .Add("optionButtonTemplate", &ConfirmPartsContext::optionButtonTemplate)
        .Add("secondaryOptionButtonTemplate", &ConfirmPartsContext::secondaryOptionButtonTemplate)
        .Add("optionButtonObjectName", &ConfirmPartsContext::optionButtonObjectName)
        .Add("optionTextObjectName", &ConfirmPartsContext::optionTextObjectName)
        .Add("closeButton", &ConfirmPartsContext::closeButton)
        .Add("outerButton", &ConfirmPartsContext::outerButton)
        .Add("titleText", &ConfirmPartsContext::titleText)
        .Add("messageText", &ConfirmPartsContext::messageText);
  }

  Platform::GameObject* Container() const { return container.Get(); }
  Platform::GameObject* Window() const { return window.Get(); }
  const Platform::TemplateRef& OptionButtonTemplate() const { return optionButtonTemplate; }
  // The look of the options after the first of several (the way back beside the action), when
  // set; the first option's look otherwise.
  const Platform::TemplateRef& SecondaryOptionButtonTemplate() const {
    return secondaryOptionButtonTemplate;
  }
  const std::string& OptionButtonObjectName() const { return optionButtonObjectName; }
  const std::string& OptionTextObjectName() const { return optionTextObjectName; }
  Platform::Button* CloseButton() const { return closeButton.Get(); }
  Platform::Button* OuterButton() const { return outerButton.Get(); }
  Platform::Label* TitleText() const { return titleText.Get(); }
  Platform::Label* MessageText() const { return messageText.Get(); }

 private:
  Platform::Weak<Platform::GameObject> container;
  Platform::Weak<Platform::GameObject> window;
  Platform::TemplateRef optionButtonTemplate;
  Platform::TemplateRef secondaryOptionButtonTemplate;
  std::string optionButtonObjectName;
  std::string optionTextObjectName;
  Platform::Weak<Platform::Button> closeButton;
  Platform::Weak<Platform::Button> outerButton;
  Platform::Weak<Platform::Label> titleText;
  Platform::Weak<Platform::Label> messageText;
};

}  // namespace Quivo::Core::Confirm
