#pragma once
// The initializer of the market screen "market" (loaded with the overlay). When it is created it
// runs the session guard (login check and user refresh, or the way back through preparation);
// before the first frame it has the presenter build the list and wires the button that opens the
// listing screen.
#include "client/market/MarketPresenter.h"
#include "client/market/MarketPresenterContext.h"
#include "platform/core/Engine.h"

namespace Corvel::Application {

class MarketInitializer : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<MarketInitializer>& f) {
    f.Add("context", &MarketInitializer::context)
        .Add("marketPresenter", &MarketInitializer::marketPresenter);
  }

  void Awake() override;
  void Start() override;

 private:
  Platform::Weak<Context::MarketPresenterContext> context;
  Platform::Weak<Scripts::Presentation::Presenter::Market::MarketPresenter> marketPresenter;
};

}  // namespace Corvel::Application
