/*
 * Turns the kept user's coins into text and writes it to the header label, doing nothing if the
 * label is gone.
 */
#include "client/overlay/OmCoinPresenter.h"

namespace Corvel::Presentation::Presenter::OverlayMenu {

void OmCoinPresenter::ApplyCoinText() {
  ForceApplyCoinText(user ? std::to_string(user->Coin()) : std::string());
}

void OmCoinPresenter::ForceApplyCoinText(const std::string& numberText) {
  if (Platform::Label* text = coinPresenterText.Get()) text->SetText(numberText);
}

}  // namespace Corvel::Presentation::Presenter::OverlayMenu
