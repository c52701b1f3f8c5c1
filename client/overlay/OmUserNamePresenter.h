#pragma once
// The header's user name, or empty without a user. Keeps the user record it was given.
#include <memory>
#include <string>

#include "client/api/records/IUser.h"
#include "platform/core/Ref.h"
#include "platform/ui/Label.h"

namespace Corvel::Presentation::Presenter::OverlayMenu {

class OmUserNamePresenter {
 public:
  OmUserNamePresenter(Platform::Label* userNamePresenterText,
                      std::shared_ptr<Scripts::Data::Entity::IUser> user)
      : userNamePresenterText(userNamePresenterText), user(std::move(user)) {}

  void ApplyNameText();
  void ForceApplyNameText(const std::string& text);

 private:
  Platform::Weak<Platform::Label> userNamePresenterText;
  std::shared_ptr<Scripts::Data::Entity::IUser> user;
};

}  // namespace Corvel::Presentation::Presenter::OverlayMenu
