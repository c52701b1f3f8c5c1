#include "client/overlay/OverlayMenuPresenterInitializer.h"

namespace Corvel::Presentation::Presenter::OverlayMenu {

void OverlayMenuPresenterInitializer::Initialize(
    Application::Context::OverlayMenuContext* newContext,
    std::shared_ptr<Scripts::Data::Entity::IUser> newUser) {
  context = Platform::Weak<Application::Context::OverlayMenuContext>(newContext);
  user = std::move(newUser);
  if (!newContext) return;
  coinPresenter = std::make_unique<OmCoinPresenter>(newContext->CoinText(), user);
  userNamePresenter = std::make_unique<OmUserNamePresenter>(newContext->UserNameText(), user);
  footerPresenter = std::make_unique<OmFooterPresenter>(*newContext);
  coinPresenter->ForceApplyCoinText("0");
  userNamePresenter->ForceApplyNameText("");
  // Normally this component starts after the initializer's Start has called this; should it have
  // started first, the header is filled now rather than never.
  if (started) ApplyHeader();
}

void OverlayMenuPresenterInitializer::Start() {
  started = true;
  ApplyHeader();
}

void OverlayMenuPresenterInitializer::ApplyHeader() {
  if (coinPresenter) coinPresenter->ApplyCoinText();
  if (userNamePresenter) userNamePresenter->ApplyNameText();
}

}  // namespace Corvel::Presentation::Presenter::OverlayMenu
