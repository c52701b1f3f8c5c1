#include "platform/ui/ContentSizeFitter.h"

#include "platform/core/GameObject.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/UiSystems.h"

namespace Platform {

void ContentSizeFitter::DeclareFields(FieldList<ContentSizeFitter>& f) {
  f.Add("horizontalFit", &ContentSizeFitter::horizontalFit)
      .Add("verticalFit", &ContentSizeFitter::verticalFit);
}

void ContentSizeFitter::OnEnable() {
  if (auto systems = UiSystems::Current()) {
    systems->AddFitter(this);
    systems_ = systems;
  }
}

void ContentSizeFitter::OnDisable() {
  if (auto systems = systems_.lock()) systems->RemoveFitter(this);
  // Makes a second call harmless, since OnDestroy also runs OnDisable.
  systems_.reset();
}

void ContentSizeFitter::Fit() {
  auto* group = Owner()->GetComponent<LayoutGroup>();
  if (!group || !group->IsActiveAndEnabled()) return;
  // A grid's preferred height depends on its width: settle the width first. A size already right
  // is not written, so that a still screen changes nothing.
  if (horizontalFit == FitMode::PreferredSize) {
    float change = group->PreferredSize().x - Owner()->LocalRect().w;
    if (change != 0) Owner()->MutableRect().sizeDelta.x += change;
  }
  if (verticalFit == FitMode::PreferredSize) {
    float change = group->PreferredSize().y - Owner()->LocalRect().h;
    if (change != 0) Owner()->MutableRect().sizeDelta.y += change;
  }
}

}  // namespace Platform
