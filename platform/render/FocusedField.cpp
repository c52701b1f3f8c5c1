/*
 * Walks every object in the engine, keeps the first active one whose input field is focused, and
 * leaves `rect` untouched when none is.
 */
#include "platform/render/FocusedField.h"

#include "platform/ui/InputField.h"

namespace Platform {

bool FocusedField::Find(Engine& engine, Rect& rect) {
  InputField* found = nullptr;
  engine.VisitAll([&](GameObject* o) {
    // VisitAll is not stopped early, so later visits just return.
    if (found || !o->ActiveInHierarchy()) return;
    if (auto* field = o->GetComponent<InputField>(); field && field->IsFocused()) found = field;
  });
  if (!found) return false;
  rect = found->Owner()->WorldRect();
  return true;
}

}  // namespace Platform
