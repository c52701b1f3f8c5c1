#pragma once
// The UI font cannot be used: the message names the file and the setting that chooses it.
#include <stdexcept>

namespace Platform {

class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Platform
