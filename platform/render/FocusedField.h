#pragma once
// The input field that has the keyboard, for pointing the input method's candidate window at it.
#include "platform/core/Engine.h"

namespace Platform {

class FocusedField {
 public:
  // True, with the field's canvas rectangle in `rect`, when an input field is focused.
  static bool Find(Engine& engine, Rect& rect);
};

}  // namespace Platform
