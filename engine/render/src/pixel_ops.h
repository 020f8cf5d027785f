#pragma once
// Four texels at a time with SSE2 (16-bit lanes), giving exactly the bytes of the one-texel
// formulas in shader.h (MulByte) and canvas.cpp (BlendPixel). Each returns how many texels
// it did (a multiple of four); the caller finishes the rest one by one.
#include <cstddef>

#include "engine/render/color.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kx::detail {

#if defined(__SSE2__)

// (v + (v >> 8)) >> 8 of v = x + 128: x / 255 rounded, for x <= 255 * 255 (no 16-bit overflow).
inline __m128i Div255(__m128i x) {
  const __m128i v = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
}

// src over dst for two texels in 16-bit lanes: colour = (s * a + d * (255 - a)) / 255,
// alpha = a + d.a * (255 - a) / 255, each rounded as BlendPixel rounds.
inline __m128i BlendTwo(__m128i s, __m128i d) {
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
  const __m128i colour = _mm_andnot_si128(alphaLanes, s);  // alpha lanes: 0 * a, then + a below
  // s * a + d * inv <= 255 * 255, so the 16-bit sums cannot wrap.
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(colour, a), _mm_mullo_epi16(d, inv));
  return _mm_add_epi16(Div255(t), _mm_and_si128(a, alphaLanes));
}

inline std::size_t BlendTexels(const Color32* src, Color32* dst, std::size_t n) {
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i lo = BlendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = BlendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
  return i;
}

// One colour c over n texels: as BlendTexels with every source texel c.
inline std::size_t BlendColorTexels(Color32 c, Color32* dst, std::size_t n) {
  const __m128i zero = _mm_setzero_si128();
  const short a = c.a;
  const __m128i colour = _mm_set_epi16(0, static_cast<short>(c.b * a), static_cast<short>(c.g * a), static_cast<short>(c.r * a), 0,
                                       static_cast<short>(c.b * a), static_cast<short>(c.g * a), static_cast<short>(c.r * a));
  const __m128i inv = _mm_set1_epi16(static_cast<short>(255 - a));
  const __m128i alpha = _mm_set_epi16(a, 0, 0, 0, a, 0, 0, 0);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i lo = _mm_add_epi16(Div255(_mm_add_epi16(colour, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inv))), alpha);
    const __m128i hi = _mm_add_epi16(Div255(_mm_add_epi16(colour, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inv))), alpha);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
  return i;
}

inline std::size_t TintTexels(const Color32* in, Color32* out, std::size_t n, Color32 t) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i tint = _mm_set_epi16(t.a, t.b, t.g, t.r, t.a, t.b, t.g, t.r);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), tint));
    const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), tint));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  return i;
}

#else

inline std::size_t BlendTexels(const Color32*, Color32*, std::size_t) { return 0; }
inline std::size_t BlendColorTexels(Color32, Color32*, std::size_t) { return 0; }
inline std::size_t TintTexels(const Color32*, Color32*, std::size_t, Color32) { return 0; }

#endif

}  // namespace kx::detail
