#include "platform/render/PixelBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Platform::PixelBlend {

std::uint32_t OverOne(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
    const std::uint32_t m = shift == 24 ? 255 : a;
    out |= (((sc * m) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
  }
  return out;
}

namespace {

#if defined(__SSE2__)
// Four pixels at once, lane for lane the arithmetic of OverOne.
inline __m128i Over4(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaBits = _mm_set1_epi32(int(0xff000000u));
  // Each pixel's alpha in both 16-bit halves of its 32 bits.
  const __m128i a32 = _mm_srli_epi32(s, 24);
  const __m128i a16 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
  // Per 16-bit lane (R, G, B, A of two pixels): the source's factor is alpha, and 255 for the
  // alpha channel; the destination's is 255 - alpha everywhere.
  const __m128i rgbLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  const __m128i all255 = _mm_set1_epi16(255);
  auto half = [&](__m128i s8, __m128i d8, __m128i a) {
    const __m128i sm = _mm_or_si128(_mm_and_si128(a, rgbLanes), alphaLane);
    const __m128i dm = _mm_xor_si128(a, all255);
    const __m128i sx = _mm_srli_epi16(_mm_mullo_epi16(s8, sm), 8);
    const __m128i dx = _mm_srli_epi16(_mm_mullo_epi16(d8, dm), 8);
    return _mm_add_epi16(sx, dx);
  };
  const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero),
                          _mm_unpacklo_epi32(a16, a16));
  const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero),
                          _mm_unpackhi_epi32(a16, a16));
  const __m128i blended = _mm_packus_epi16(lo, hi);
  const __m128i alpha = _mm_and_si128(s, alphaBits);
  const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
  const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaBits);
  const __m128i mixed = _mm_andnot_si128(_mm_or_si128(clear, opaque), blended);
  return _mm_or_si128(_mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(opaque, s)), mixed);
}
#endif

}  // namespace

void Over(const std::uint32_t* src, std::size_t srcPitch, std::uint32_t* dst, std::size_t dstPitch,
          int w, int h) {
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* s = src + std::size_t(y) * srcPitch;
    std::uint32_t* d = dst + std::size_t(y) * dstPitch;
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= w; x += 4) {
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      // Wholly clear runs (the outside of a glyph, a glow's far edge) leave the row untouched.
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(sv, 24), _mm_setzero_si128())) ==
          0xffff) {
        continue;
      }
      __m128i* dp = reinterpret_cast<__m128i*>(d + x);
      _mm_storeu_si128(dp, Over4(sv, _mm_loadu_si128(dp)));
    }
#endif
    for (; x < w; ++x) d[x] = OverOne(s[x], d[x]);
  }
}

void Fill(std::uint32_t* dst, std::size_t dstPitch, int w, int h, std::uint32_t pixel) {
  for (int y = 0; y < h; ++y) {
    std::uint32_t* d = dst + std::size_t(y) * dstPitch;
    int x = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(int(pixel));
    for (; x + 4 <= w; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), v);
#endif
    for (; x < w; ++x) d[x] = pixel;
  }
}

}  // namespace Platform::PixelBlend
