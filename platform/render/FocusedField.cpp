#include "platform/render/FocusedField.h"

namespace Platform {

bool FocusedField::Find(Engine& /*engine*/, Rect& /*rect*/) { return false; }

}  // namespace Platform
