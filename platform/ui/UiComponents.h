#pragma once
// Registers every widget of this folder under the type name screen definitions use:
// Image, RawImage, Text (class Label), InputField, Button, ScrollRect, RectMask, AlphaGroup,
// HorizontalLayoutGroup, VerticalLayoutGroup, GridLayoutGroup, ContentSizeFitter, Animator.
#include "platform/core/ComponentRegistry.h"

namespace Platform {

void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace Platform
