#include "client/overlay/OmGachaButtonPresenter.h"

#include "client/overlay/OmFooterActiveMark.h"

namespace Corvel::Presentation::Presenter::OverlayMenu::Footer {

OmGachaButtonPresenter::OmGachaButtonPresenter(Platform::Button* button) {
  using Scripts::Data::Definition::LoadableSceneOptionExtension;
  marked = OmFooterActiveMark::Apply(button, LoadableSceneOptionExtension::ToSceneName(LinkScene));
  if (!button) return;
  Scripts::Domain::SceneLoadRequest load = request;
  // The button dies with the overlay, before this presenter: nothing outlives the connection.
  button->onClick.Connect([load] { load.LoadScene(); });
}

}  // namespace Corvel::Presentation::Presenter::OverlayMenu::Footer
