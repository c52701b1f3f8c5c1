#pragma once
// Image files on disk: whole-file reads and textures loaded from a path, with errors that name the
// file and the system's reason. Used for cached pictures, which are replaced whole when fetched
// again, so a file that fails to decode is reported, never shown in part.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/PixelFormat.h"
#include "platform/media/Texture.h"

namespace Platform {

class ImageFile {
 public:
  // All bytes of the file. Throws MediaError naming the path and the reason (missing, a
  // directory, unreadable).
  static std::vector<std::uint8_t> ReadAllBytes(const std::string& path);

  // Decodes the JPEG or PNG file at `path` into `texture` (Texture::LoadImage rules: the picture's
  // size, the format it needs). Throws MediaError naming the path when the file cannot be read or
  // decoded; the texture is then unchanged.
  static void LoadInto(Texture& texture, const std::string& path);

  // A new texture holding the picture at `path`; `format` as for a texture created in it.
  static std::shared_ptr<Texture> LoadTexture(const std::string& path,
                                              PixelFormat format = PixelFormat::RGBA32);
};

}  // namespace Platform
