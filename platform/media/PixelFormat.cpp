/*
 * Names a pixel format for messages; anything but RGB24 reads "RGBA32".
 */
#include "platform/media/PixelFormat.h"

namespace Platform {

const char* PixelFormatName(PixelFormat format) {
  return format == PixelFormat::RGB24 ? "RGB24" : "RGBA32";
}

}  // namespace Platform
