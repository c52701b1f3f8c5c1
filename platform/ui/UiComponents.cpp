/*
 * Binds the type names used in screen definitions to the widget classes, through one registry call
 * per widget.
 */
#include "platform/ui/UiComponents.h"

#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/TopLayer.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace Platform {

// Each string is the lookup key that definitions contain, independent of the C++ class name, so
// renaming a class leaves definitions valid while changing a string breaks those that use it.
void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<Image>("Image");
  registry.Register<RawImage>("RawImage");
  // The one entry whose name differs from its class: definitions say Text and get a Label.
  registry.Register<Label>("Text");
  registry.Register<InputField>("InputField");
  registry.Register<Button>("Button");
  registry.Register<ScrollRect>("ScrollRect");
  registry.Register<RectMask>("RectMask");
  registry.Register<TopLayer>("TopLayer");
  registry.Register<AlphaGroup>("AlphaGroup");
  registry.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  registry.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
  registry.Register<GridLayoutGroup>("GridLayoutGroup");
  registry.Register<ContentSizeFitter>("ContentSizeFitter");
  registry.Register<Animator>("Animator");
}

}  // namespace Platform
