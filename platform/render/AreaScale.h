#pragma once
// Shrinks part of a picture to a given size with an area (box) filter: every output pixel is the
// mean of the source pixels it covers, weighted by how much of each it covers. This is the
// filter that keeps a thumbnail free of the aliasing that sampling single pixels gives, without
// blurring it more than its size demands.
//
// Four-byte pixels are RGBA with straight alpha: colours are weighted by their alpha, so a
// transparent neighbour does not darken an edge. Three-byte pixels are RGB.
#include <cstdint>
#include <vector>

#include "platform/core/Geometry.h"

namespace Platform {

// `area` (in source pixels, inside the source) shrunk to `outW` x `outH`; rows tightly packed.
// Meant for shrinking: an output larger than the area still works but only repeats pixels.
std::vector<std::uint8_t> AreaScale(const std::uint8_t* pixels, int width, int height,
                                    int bytesPerPixel, const Rect& area, int outW, int outH);

}  // namespace Platform
