#pragma once
// A bad screen definition: what is wrong and where ("screens/x.json: Root/Child: field 'f': ...").
#include <stdexcept>

namespace Platform {

class DefinitionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Platform
