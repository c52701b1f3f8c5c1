/*
 * Ties the menu's component classes to string names in the given registry, so that they can be
 * created by name.
 */
#include "client/menu/MenuComponents.h"

#include "client/menu/ChangeNameUi.h"
#include "client/menu/CloseModal.h"
#include "client/menu/LinkWindow.h"
#include "client/menu/LoginUserText.h"
#include "client/menu/MenuInitializer.h"
#include "client/menu/NameUploadWindow.h"
#include "client/menu/OpenMyPage.h"
#include "client/menu/ShortMessageUploadWindow.h"
#include "client/menu/UiOpenElement.h"

namespace Corvel {

// The strings are keys separate from the C++ names: renaming a class leaves its key valid, while
// changing a key breaks the definitions that use it. The keys carry no namespace, so classes from
// UI and UI::Menu share one set and need distinct names.
void RegisterMenuComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Application::MenuInitializer>("MenuInitializer");
  registry.Register<Presentation::UI::Menu::LinkWindow>("LinkWindow");
  registry.Register<Presentation::UI::ChangeNameUi>("ChangeNameUi");
  registry.Register<Presentation::UI::Menu::ShortMessageUploadWindow>("ShortMessageUploadWindow");
  registry.Register<Presentation::UI::Menu::NameUploadWindow>("NameUploadWindow");
  registry.Register<Presentation::UI::UiOpenElement>("UiOpenElement");
  registry.Register<Presentation::UI::CloseModal>("CloseModal");
  registry.Register<Presentation::UI::OpenMyPage>("OpenMyPage");
  registry.Register<Presentation::UI::LoginUserText>("LoginUserText");
}

}  // namespace Corvel
