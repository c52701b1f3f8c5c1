#pragma once
// What an image file says about itself before its pixels are decoded.

namespace Platform {

struct ImageHeader {
  int width = 0;
  int height = 0;
  // True when the file carries transparency (an alpha channel, or a PNG tRNS chunk).
  bool hasAlpha = false;
};

}  // namespace Platform
