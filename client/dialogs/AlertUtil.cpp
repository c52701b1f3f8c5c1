#include "client/dialogs/AlertUtil.h"

#include "client/dialogs/PopupManager.h"

namespace Corvel::Utility {

void AlertUtil::Popup(std::string message) {
  // Null only once the app has begun to quit: nobody would see the popup then.
  if (auto* manager = Application::Manager::PopupManager::Instance()) {
    manager->OpenRequest(std::move(message), {});
  }
}

}  // namespace Corvel::Utility
