#include "client/overlay/OmUserNamePresenter.h"

namespace Corvel::Presentation::Presenter::OverlayMenu {

void OmUserNamePresenter::ApplyNameText() {
  ForceApplyNameText(user ? user->Name() : std::string());
}

void OmUserNamePresenter::ForceApplyNameText(const std::string& text) {
  // Names come from other users' input: shown as typed, never as markup.
  if (Platform::Label* label = userNamePresenterText.Get()) {
    label->SetRichTextEnabled(false);
    label->SetText(text);
  }
}

}  // namespace Corvel::Presentation::Presenter::OverlayMenu
