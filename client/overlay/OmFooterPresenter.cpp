/*
 * Builds each button presenter from the matching button of the context. Members are initialised in
 * the order the header declares them, not in the order of this list, so the declarations decide
 * which is built first.
 */
#include "client/overlay/OmFooterPresenter.h"

namespace Corvel::Presentation::Presenter::OverlayMenu {

OmFooterPresenter::OmFooterPresenter(const Application::Context::OverlayMenuContext& context)
    : homeButtonPresenter(std::make_unique<Footer::OmHomeButtonPresenter>(context.HomeButton())),
      holderButtonPresenter(
          std::make_unique<Footer::OmHolderButtonPresenter>(context.HolderButton())),
      marketButtonPresenter(
          std::make_unique<Footer::OmMarketButtonPresenter>(context.MarketButton())),
      gachaButtonPresenter(std::make_unique<Footer::OmGachaButtonPresenter>(context.GachaButton())),
      menuButtonPresenter(std::make_unique<Footer::OmMenuButtonPresenter>(context.MenuButton())) {}

}  // namespace Corvel::Presentation::Presenter::OverlayMenu
