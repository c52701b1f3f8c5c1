#pragma once
// The market screen's references that its initializer reads: the button that opens the listing
// screen.
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace Corvel::Application::Context {

class MarketPresenterContext : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<MarketPresenterContext>& f) {
    f.Add("listingMarketButton", &MarketPresenterContext::listingMarketButton);
  }

  Platform::Button* ListingMarketButton() const { return listingMarketButton.Get(); }

 private:
  Platform::Weak<Platform::Button> listingMarketButton;
};

}  // namespace Corvel::Application::Context
