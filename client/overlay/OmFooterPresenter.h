/*
 * Owns the footer's button presenters and lends them out as const references. The constructor
 * fills every pointer, and no method here resets one, so the accessors dereference without a
 * check.
 */
#pragma once
// The footer: one presenter per button of the overlay's context, built in the order home,
// holder, market, gacha, menu. Each decides its current-screen mark once, at construction.
#include <memory>

#include "client/overlay/OmGachaButtonPresenter.h"
#include "client/overlay/OmHolderButtonPresenter.h"
#include "client/overlay/OmHomeButtonPresenter.h"
#include "client/overlay/OmMarketButtonPresenter.h"
#include "client/overlay/OmMenuButtonPresenter.h"
#include "client/overlay/OverlayMenuContext.h"

namespace Corvel::Presentation::Presenter::OverlayMenu {

class OmFooterPresenter {
 public:
  explicit OmFooterPresenter(const Application::Context::OverlayMenuContext& context);

  // The reference is valid only while this footer lives. The same holds for the accessors below;
  // moving from the footer would leave their pointers null.
  const Footer::OmHomeButtonPresenter& HomeButtonPresenter() const { return *homeButtonPresenter; }
  const Footer::OmHolderButtonPresenter& HolderButtonPresenter() const {
    return *holderButtonPresenter;
  }
  const Footer::OmMarketButtonPresenter& MarketButtonPresenter() const {
    return *marketButtonPresenter;
  }
  const Footer::OmGachaButtonPresenter& GachaButtonPresenter() const {
    return *gachaButtonPresenter;
  }
  const Footer::OmMenuButtonPresenter& MenuButtonPresenter() const { return *menuButtonPresenter; }

 private:
  // Declaration order is construction order, and destruction runs in reverse. Keep it in line with
  // the constructor's list when adding a button.
  std::unique_ptr<Footer::OmHomeButtonPresenter> homeButtonPresenter;
  std::unique_ptr<Footer::OmHolderButtonPresenter> holderButtonPresenter;
  std::unique_ptr<Footer::OmMarketButtonPresenter> marketButtonPresenter;
  std::unique_ptr<Footer::OmGachaButtonPresenter> gachaButtonPresenter;
  std::unique_ptr<Footer::OmMenuButtonPresenter> menuButtonPresenter;
};

}  // namespace Corvel::Presentation::Presenter::OverlayMenu
