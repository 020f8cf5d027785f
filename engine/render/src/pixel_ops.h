#pragma once
// Four texels at a time with SSE2 (eight with AVX2 where the processor has it), in 16-bit
// lanes, giving exactly the bytes of the one-texel formulas in shader.h (MulByte) and
// canvas.cpp (BlendPixel). Each returns how many texels it did (a multiple of four); the
// caller finishes the rest one by one.
#include <cstddef>
#include <cstdint>

#include "engine/render/color.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KX_RENDER_AVX2 1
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

inline std::size_t BlendTexelsSse2(const Color32* src, Color32* dst, std::size_t n) {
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
inline std::size_t BlendColorTexelsSse2(Color32 c, Color32* dst, std::size_t n) {
  const __m128i zero = _mm_setzero_si128();
  const short a = c.a;
  const __m128i colour = _mm_set_epi16(0, static_cast<short>(c.b * a), static_cast<short>(c.g * a),
                                       static_cast<short>(c.r * a), 0, static_cast<short>(c.b * a),
                                       static_cast<short>(c.g * a), static_cast<short>(c.r * a));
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

// The AND and the OR of the alpha bytes of the first n texels, n rounded down to a multiple
// of four (all = 255, any = 0 for none); returns how many texels it looked at.
inline std::size_t AlphaBounds(const Color32* texels, std::size_t n, unsigned& all, unsigned& any) {
  __m128i a = _mm_set1_epi32(-1), o = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
    a = _mm_and_si128(a, v);
    o = _mm_or_si128(o, v);
  }
  alignas(16) std::uint8_t av[16], ov[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(av), a);
  _mm_store_si128(reinterpret_cast<__m128i*>(ov), o);
  all = 255u & av[3] & av[7] & av[11] & av[15];
  any = 0u | ov[3] | ov[7] | ov[11] | ov[15];
  return i;
}

// dst[i] = src[col] for `len` texels of each run (col, len) in turn. Writes up to seven
// texels past the last run's end: the buffer needs that much room.
inline void FillRuns(const Color32* src, const int* runs, std::size_t n_runs, Color32* dst) {
  for (std::size_t r = 0; r < n_runs; ++r) {
    const Color32 c = src[runs[2 * r]];
    const int len = runs[2 * r + 1];
    int bits;
    static_assert(sizeof(bits) == sizeof(c));
    __builtin_memcpy(&bits, &c, sizeof(bits));
    const __m128i v = _mm_set1_epi32(bits);
    // Runs of a magnified picture are short: two stores cover up to eight texels.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4), v);
    for (int k = 8; k < len; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), v);
    dst += len;
  }
}

#else

inline std::size_t BlendTexelsSse2(const Color32*, Color32*, std::size_t) { return 0; }
inline std::size_t BlendColorTexelsSse2(Color32, Color32*, std::size_t) { return 0; }
inline std::size_t TintTexels(const Color32*, Color32*, std::size_t, Color32) { return 0; }
inline std::size_t AlphaBounds(const Color32*, std::size_t, unsigned& all, unsigned& any) {
  all = 255;
  any = 0;
  return 0;
}
inline void FillRuns(const Color32* src, const int* runs, std::size_t n_runs, Color32* dst) {
  for (std::size_t r = 0; r < n_runs; ++r) {
    const int len = runs[2 * r + 1];
    for (int k = 0; k < len; ++k) dst[k] = src[runs[2 * r]];
    dst += len;
  }
}

#endif

#if defined(KX_RENDER_AVX2) && defined(__SSE2__)

// The SSE2 kernels' arithmetic on eight texels at a time (the 256-bit unpack, shuffle and pack
// work within each 128-bit half, so the texel order comes out as it went in).
__attribute__((target("avx2"))) inline __m256i Div255x(__m256i x) {
  const __m256i v = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), 8);
}

__attribute__((target("avx2"))) inline __m256i BlendTwoX(__m256i s, __m256i d) {
  const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_andnot_si256(alphaLanes, s), a), _mm256_mullo_epi16(d, inv));
  return _mm256_add_epi16(Div255x(t), _mm256_and_si256(a, alphaLanes));
}

__attribute__((target("avx2"))) inline std::size_t BlendTexelsAvx2(const Color32* src, Color32* dst, std::size_t n) {
  const __m256i zero = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i lo = BlendTwoX(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    const __m256i hi = BlendTwoX(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
  }
  return i + BlendTexelsSse2(src + i, dst + i, n - i);
}

__attribute__((target("avx2"))) inline std::size_t BlendColorTexelsAvx2(Color32 c, Color32* dst, std::size_t n) {
  const __m256i zero = _mm256_setzero_si256();
  const short a = c.a;
  const short r = static_cast<short>(c.r * a), g = static_cast<short>(c.g * a), b = static_cast<short>(c.b * a);
  const __m256i colour = _mm256_set_epi16(0, b, g, r, 0, b, g, r, 0, b, g, r, 0, b, g, r);
  const __m256i inv = _mm256_set1_epi16(static_cast<short>(255 - a));
  const __m256i alpha = _mm256_set_epi16(a, 0, 0, 0, a, 0, 0, 0, a, 0, 0, 0, a, 0, 0, 0);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i lo = _mm256_add_epi16(
        Div255x(_mm256_add_epi16(colour, _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inv))), alpha);
    const __m256i hi = _mm256_add_epi16(
        Div255x(_mm256_add_epi16(colour, _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inv))), alpha);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
  }
  return i + BlendColorTexelsSse2(c, dst + i, n - i);
}

inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

inline std::size_t BlendTexels(const Color32* src, Color32* dst, std::size_t n) {
  return HasAvx2() ? BlendTexelsAvx2(src, dst, n) : BlendTexelsSse2(src, dst, n);
}
inline std::size_t BlendColorTexels(Color32 c, Color32* dst, std::size_t n) {
  return HasAvx2() ? BlendColorTexelsAvx2(c, dst, n) : BlendColorTexelsSse2(c, dst, n);
}

#else

inline std::size_t BlendTexels(const Color32* src, Color32* dst, std::size_t n) { return BlendTexelsSse2(src, dst, n); }
inline std::size_t BlendColorTexels(Color32 c, Color32* dst, std::size_t n) { return BlendColorTexelsSse2(c, dst, n); }

#endif

}  // namespace kx::detail
