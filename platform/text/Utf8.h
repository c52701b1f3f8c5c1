#pragma once
// UTF-8 well-formedness check for text that arrives from outside (query values, form fields)
// before it is stored or written into JSON: an ill-formed byte sequence would make the JSON
// writer fail later, far from where the bad text came in.
#include <string_view>

namespace Platform::Text {

bool IsWellFormedUtf8(std::string_view bytes);

}  // namespace Platform::Text
