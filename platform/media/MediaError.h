#pragma once
// Raised by the codecs and textures when image data cannot be decoded or encoded, or when a
// texture is used in a way its state forbids (reading pixels after the CPU copy was released).
// The message names the operation, the cause and what to do about it.
#include <stdexcept>
#include <string>

namespace Platform {

class MediaError : public std::runtime_error {
 public:
  explicit MediaError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Platform
