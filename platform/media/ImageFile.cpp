#include "platform/media/ImageFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/media/MediaError.h"

namespace Platform {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::vector<std::uint8_t> ImageFile::ReadAllBytes(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    throw MediaError("Image file " + path + " could not be opened: " + std::strerror(errno));
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    // A directory opens fine and fails only here, with EISDIR.
    if (std::ferror(file.get())) {
      throw MediaError("Image file " + path + " could not be read: " + std::strerror(errno));
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < sizeof chunk) return bytes;
  }
}

void ImageFile::LoadInto(Texture& texture, const std::string& path) {
  std::vector<std::uint8_t> bytes = ReadAllBytes(path);
  std::string error;
  if (!texture.LoadImage(bytes, &error)) {
    throw MediaError("Image file " + path + " could not be decoded: " + error);
  }
}

std::shared_ptr<Texture> ImageFile::LoadTexture(const std::string& path, PixelFormat format) {
  // The size is replaced by the picture's own, so the texture starts as small as possible.
  auto texture = Texture::Create(1, 1, format);
  LoadInto(*texture, path);
  return texture;
}

}  // namespace Platform
