#pragma once
// Opens the user's own profile page: "mypage_own" replaces every loaded screen and the overlay
// "OverlayMenu" goes on top of it at once (both take effect on the next frame, in that order).
#include "platform/core/Engine.h"

namespace Corvel::Presentation::UI {

class OpenMyPage : public Platform::Component {
 public:
  static constexpr const char* MyPageSceneName = "mypage_own";

  static void DeclareFields(Platform::FieldList<OpenMyPage>& f) {
    f.Method("OnClick", &OpenMyPage::OnClick);
  }

  void OnClick();
};

}  // namespace Corvel::Presentation::UI
