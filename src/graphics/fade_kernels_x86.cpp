// SSE2 and AVX2 forms of the cross-fade row. Bytes of one parity are the low (even) or high
// (odd) bytes of 16-bit lanes, so they are blended in place without unpacking: half the
// multiplications of a full blend. x / 255 is exact for 16-bit x as mulhi(x, 0x8081) >> 7.

#if defined(__x86_64__)

#include "graphics/fade_kernels.h"

#include <immintrin.h>

namespace torvane::graphics {
namespace {

// Exact up to the largest product, 255 * 255 = 65025: the high half of 65025 * 0x8081 is 32640,
// and 32640 >> 7 = 255. For 254 the high half is 127, which gives 0.
__attribute__((target("sse2"))) inline __m128i divide255x16(__m128i value) {
  return _mm_srli_epi16(_mm_mulhi_epu16(value, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// The target attribute allows these instructions in this function alone, so it may only be called
// once the processor is known to have them; detectKernels does that check.
__attribute__((target("sse2"))) void sse2AlternateRow(uint8_t* out, const uint8_t* scene, const uint8_t* old,
                                                      int bytes, int level, int parity) {
  const __m128i sceneFactor = _mm_set1_epi16(static_cast<short>(level));
  const __m128i oldFactor = _mm_set1_epi16(static_cast<short>(255 - level));
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  // Selects the bytes of `out` that belong to the other parity and have to survive the store.
  const __m128i kept = parity == 0 ? _mm_set1_epi16(static_cast<short>(0xFF00)) : lowBytes;
  int i = 0;
  // Stops while a full 16 bytes remain, so no load or store passes the end of the row. A row of
  // 100 bytes takes six rounds and leaves bytes 96 to 99 to the scalar form.
  for (; i + 16 <= bytes; i += 16) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scene + i));
    __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    if (parity == 0) {
      s = _mm_and_si128(s, lowBytes);
      o = _mm_and_si128(o, lowBytes);
    } else {
      s = _mm_srli_epi16(s, 8);
      o = _mm_srli_epi16(o, 8);
    }
    // The two products are divided separately, as in the table formula; dividing their sum would
    // round differently. At level 128 with both bytes 1, 128 / 255 and 127 / 255 give 0 + 0, but
    // 255 / 255 would give 1. The sum is at most level + (255 - level) = 255, so it stays within
    // its byte.
    __m128i blended = _mm_add_epi16(divide255x16(_mm_mullo_epi16(s, sceneFactor)),
                                    divide255x16(_mm_mullo_epi16(o, oldFactor)));
    if (parity == 1) blended = _mm_slli_epi16(blended, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_and_si128(d, kept), blended));
  }
  fadeAlternateBytes(out, scene, old, i, bytes, level, parity);
}

__attribute__((target("avx2"))) inline __m256i divide255x32(__m256i value) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(value, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

__attribute__((target("avx2"))) void avx2AlternateRow(uint8_t* out, const uint8_t* scene, const uint8_t* old,
                                                      int bytes, int level, int parity) {
  const __m256i sceneFactor = _mm256_set1_epi16(static_cast<short>(level));
  const __m256i oldFactor = _mm256_set1_epi16(static_cast<short>(255 - level));
  const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
  const __m256i kept = parity == 0 ? _mm256_set1_epi16(static_cast<short>(0xFF00)) : lowBytes;
  int i = 0;
  // The same steps on 32 bytes. They all work within 16-bit lanes, so the split of the register
  // into two 128-bit halves needs no reordering.
  for (; i + 32 <= bytes; i += 32) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scene + i));
    __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(old + i));
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
    if (parity == 0) {
      s = _mm256_and_si256(s, lowBytes);
      o = _mm256_and_si256(o, lowBytes);
    } else {
      s = _mm256_srli_epi16(s, 8);
      o = _mm256_srli_epi16(o, 8);
    }
    __m256i blended = _mm256_add_epi16(divide255x32(_mm256_mullo_epi16(s, sceneFactor)),
                                       divide255x32(_mm256_mullo_epi16(o, oldFactor)));
    if (parity == 1) blended = _mm256_slli_epi16(blended, 8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(_mm256_and_si256(d, kept), blended));
  }
  // Clears the upper halves so that later SSE code runs at full speed.
  _mm256_zeroupper();
  // i is a multiple of 32 and therefore even, so the tail goes on with the same parity.
  fadeAlternateBytes(out, scene, old, i, bytes, level, parity);
}

constexpr FadeKernel kSse2{"sse2", sse2AlternateRow};
constexpr FadeKernel kAvx2{"avx2", avx2AlternateRow};

}  // namespace

const FadeKernel& sse2FadeKernel() { return kSse2; }
const FadeKernel& avx2FadeKernel() { return kAvx2; }

}  // namespace torvane::graphics

#endif
