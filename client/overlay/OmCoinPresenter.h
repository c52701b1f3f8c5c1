#pragma once
// The header's coin balance: the user's coins as a plain decimal integer (no separators), or
// empty without a user. Keeps the user record it was given; a later refresh of the session's
// user is shown by the next overlay, not by this one.
#include <memory>
#include <string>

#include "client/api/records/IUser.h"
#include "platform/core/Ref.h"
#include "platform/ui/Label.h"

namespace Corvel::Presentation::Presenter::OverlayMenu {

class OmCoinPresenter {
 public:
  OmCoinPresenter(Platform::Label* coinPresenterText,
                  std::shared_ptr<Scripts::Data::Entity::IUser> user)
      : coinPresenterText(coinPresenterText), user(std::move(user)) {}

  void ApplyCoinText();
  void ForceApplyCoinText(const std::string& numberText);

 private:
  Platform::Weak<Platform::Label> coinPresenterText;
  std::shared_ptr<Scripts::Data::Entity::IUser> user;
};

}  // namespace Corvel::Presentation::Presenter::OverlayMenu
