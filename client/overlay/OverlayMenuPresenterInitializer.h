#pragma once
// The overlay's presenters, added at run time by the overlay's initializer. Initialize builds the
// header's coin and name presenters and the footer (the footer decides its marks then), and
// writes "0" and an empty name; before this component's own first frame the header shows the
// user's coins and name. The texts are set once: a user refreshed later is shown by the next
// overlay. The ranking and notification slots stay empty, so the header's ranking and
// notification elements keep what the screen definition shows.
#include <memory>

#include "client/api/records/IUser.h"
#include "client/overlay/OmCoinPresenter.h"
#include "client/overlay/OmFooterPresenter.h"
#include "client/overlay/OmNotificationPresenter.h"
#include "client/overlay/OmRankingPresenter.h"
#include "client/overlay/OmUserNamePresenter.h"
#include "client/overlay/OverlayMenuContext.h"
#include "platform/core/Engine.h"

namespace Corvel::Presentation::Presenter::OverlayMenu {

class OverlayMenuPresenterInitializer : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<OverlayMenuPresenterInitializer>& f) {
    f.Add("context", &OverlayMenuPresenterInitializer::context);
  }

  void Initialize(Application::Context::OverlayMenuContext* context,
                  std::shared_ptr<Scripts::Data::Entity::IUser> user);
  void Start() override;

  bool IsInitialized() const { return footerPresenter != nullptr; }
  const OmFooterPresenter* FooterPresenter() const { return footerPresenter.get(); }

 private:
  void ApplyHeader();

  Platform::Weak<Application::Context::OverlayMenuContext> context;
  std::shared_ptr<Scripts::Data::Entity::IUser> user;
  std::unique_ptr<OmCoinPresenter> coinPresenter;
  std::unique_ptr<OmUserNamePresenter> userNamePresenter;
  std::unique_ptr<OmFooterPresenter> footerPresenter;
  std::unique_ptr<OmRankingPresenter> rankingPresenter;
  std::unique_ptr<OmNotificationPresenter> notificationPresenter;
  bool started = false;
};

}  // namespace Corvel::Presentation::Presenter::OverlayMenu
