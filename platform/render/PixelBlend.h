#pragma once
// Pixel work the drawer does itself on a software target, with the exact arithmetic of the SDL
// blit it stands in for (so the pixels are the ones SDL would have made), only faster: SDL
// blends one pixel at a time, this four at a time.
#include <cstddef>
#include <cstdint>

namespace Platform::PixelBlend {

// `w` x `h` RGBA32 pixels of `src` blended over `dst` by their own alpha, as SDL 2's per-pixel
// alpha blit between two 8888 surfaces of the same layout does it: a clear pixel leaves the
// destination as it is, an opaque one replaces it, and otherwise each colour channel becomes
// (s * a >> 8) + (d * (255 - a) >> 8) and the alpha channel (a * 255 >> 8) + (dA * (255 - a) >> 8).
// Pitches are in pixels.
void Over(const std::uint32_t* src, std::size_t srcPitch, std::uint32_t* dst, std::size_t dstPitch,
          int w, int h);

// The same for one pixel (the reference the tests hold the fast path to).
std::uint32_t OverOne(std::uint32_t src, std::uint32_t dst);

// `w` x `h` pixels of `dst` set to `pixel`. SDL's own fill writes around the caches (streaming
// stores), so whatever is drawn over the filled pixels next must fetch them from memory again;
// these stay in the cache for it.
void Fill(std::uint32_t* dst, std::size_t dstPitch, int w, int h, std::uint32_t pixel);

}  // namespace Platform::PixelBlend
