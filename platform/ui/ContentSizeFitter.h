#pragma once
// Grows or shrinks its object to the preferred size of the layout group on the same object (a
// scroll view's content that must hold all its children). The size changes around the object's
// pivot, so a content with its pivot at the top-left grows to the right and downwards. Without a
// layout group on the object it does nothing.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/ui/FitMode.h"

namespace Platform {

class UiSystems;

class ContentSizeFitter : public Component {
 public:
  static void DeclareFields(FieldList<ContentSizeFitter>& f);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }

  // Applies the preferred size now.
  void Fit();

 private:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  std::weak_ptr<UiSystems> systems_;
};

}  // namespace Platform
