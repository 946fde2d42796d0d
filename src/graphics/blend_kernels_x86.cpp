// SSE2 and AVX2 forms of the row kernels. Pixels are 3 bytes, so a vector holds pixels cut at
// both ends: every lane finds its pixel's first byte through its phase (byte offset mod 3) and
// shifted loads, and the bytes after the last full vector go through the scalar byte forms.
// x / 255 is exact for 16-bit x as mulhi(x, 0x8081) >> 7.

#if defined(__x86_64__)

#include "graphics/blend_kernels.h"

#include <immintrin.h>

namespace torvane::graphics {
namespace {

// kPhase[i] = i mod 3: loaded at offset p mod 3 it gives the phase of each lane of a vector
// starting at row byte p.
alignas(64) constexpr uint8_t kPhase[80] = {
    0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0,
    1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1};

// bytes[i] = key[i mod 3]. A vector at row byte q compares with the pattern loaded at
// 3 + (q mod 3) + offset, so no lane ever needs a division.
struct KeyPattern {
  alignas(64) uint8_t bytes[80];
  explicit KeyPattern(const uint8_t key[3]) {
    for (int i = 0; i < 80; ++i) bytes[i] = key[i % 3];
  }
};

// ---- SSE2 ----

__attribute__((target("sse2"))) inline __m128i load128(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
__attribute__((target("sse2"))) inline void store128(uint8_t* at, __m128i value) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value);
}
__attribute__((target("sse2"))) inline __m128i select128(__m128i condition, __m128i whenSet, __m128i otherwise) {
  return _mm_or_si128(_mm_and_si128(condition, whenSet), _mm_andnot_si128(condition, otherwise));
}
__attribute__((target("sse2"))) inline __m128i divide255x16(__m128i value) {
  return _mm_srli_epi16(_mm_mulhi_epu16(value, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}
// T[a][b] + T[c][e] per byte, all operands bytes.
__attribute__((target("sse2"))) inline __m128i blend128(__m128i a, __m128i b, __m128i c, __m128i e) {
  const __m128i zero = _mm_setzero_si128();
  __m128i low = _mm_add_epi16(divide255x16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero))),
                              divide255x16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(e, zero))));
  __m128i high = _mm_add_epi16(divide255x16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero))),
                               divide255x16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(e, zero))));
  return _mm_packus_epi16(low, high);
}

// Lanes whose byte equals the key byte of its phase, for a vector at row byte p + offset
// (phase = p mod 3).
__attribute__((target("sse2"))) inline __m128i keyEqual128(const uint8_t* source, const KeyPattern& pattern, int p,
                                                           int phase, int offset) {
  return _mm_cmpeq_epi8(load128(source + p + offset), load128(pattern.bytes + 3 + phase + offset));
}

__attribute__((target("sse2"))) void sse2KeyRow(uint8_t* destination, const uint8_t* source, int pixels,
                                                const uint8_t key[3]) {
  const int bytes = pixels * 3;
  const KeyPattern pattern(key);
  const __m128i one = _mm_set1_epi8(1);
  const __m128i two = _mm_set1_epi8(2);
  // Lanes compare bytes up to two before and after themselves, so the vectors start at byte 2
  // and stop two bytes short of the row's end.
  int p = 2, phaseOfP = 2;
  keyBytes(destination, source, 0, bytes < 2 ? bytes : 2, key);
  for (; p + 18 <= bytes; p += 16, phaseOfP = phaseOfP == 2 ? 0 : phaseOfP + 1) {
    auto equal = [&](int offset) { return keyEqual128(source, pattern, p, phaseOfP, offset); };
    __m128i before2 = equal(-2), before1 = equal(-1), here = equal(0), after1 = equal(1), after2 = equal(2);
    __m128i phase = load128(kPhase + phaseOfP);
    __m128i isPhase1 = _mm_cmpeq_epi8(phase, one);
    __m128i isPhase2 = _mm_cmpeq_epi8(phase, two);
    __m128i keyed = _mm_and_si128(after1, after2);
    keyed = select128(isPhase1, _mm_and_si128(before1, after1), keyed);
    keyed = select128(isPhase2, _mm_and_si128(before2, before1), keyed);
    keyed = _mm_and_si128(keyed, here);
    store128(destination + p, select128(keyed, load128(destination + p), load128(source + p)));
  }
  if (p < bytes) keyBytes(destination, source, p, bytes, key);
}

__attribute__((target("sse2"))) void sse2MaskRow(uint8_t* destination, const uint8_t* source, const uint8_t* mask,
                                                 int pixels) {
  const int bytes = pixels * 3;
  const __m128i all = _mm_set1_epi8(-1);
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1);
  const __m128i two = _mm_set1_epi8(2);
  int p = 0, phaseOfP = 0;
  for (; p + 16 <= bytes; p += 16, phaseOfP = phaseOfP == 2 ? 0 : phaseOfP + 1) {
    __m128i phase = load128(kPhase + phaseOfP);
    __m128i m = select128(_mm_cmpeq_epi8(phase, one), load128(mask + p - 1), load128(mask + p));
    m = select128(_mm_cmpeq_epi8(phase, two), load128(mask + p - 2), m);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(m, all)) == 0xFFFF) continue;
    __m128i colour = load128(source + p);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(m, zero)) == 0xFFFF) {
      store128(destination + p, colour);
      continue;
    }
    store128(destination + p, blend128(colour, _mm_xor_si128(m, all), load128(destination + p), m));
  }
  if (p < bytes) maskBytes(destination, source, mask, p, bytes);
}

__attribute__((target("sse2"))) void sse2AlphaRow(uint8_t* destination, const uint8_t* source, int pixels,
                                                  int alpha) {
  const int bytes = pixels * 3;
  const __m128i sourceFactor = _mm_set1_epi8(static_cast<char>(alpha));
  const __m128i destinationFactor = _mm_set1_epi8(static_cast<char>(255 - alpha));
  int p = 0;
  for (; p + 16 <= bytes; p += 16)
    store128(destination + p, blend128(load128(source + p), sourceFactor, load128(destination + p), destinationFactor));
  if (p < bytes) alphaBytes(destination, source, p, bytes, alpha);
}

// ---- AVX2 ----
// Each kernel clears the upper halves before it leaves, so later SSE code runs at full speed.

__attribute__((target("avx2"))) inline __m256i load256(const uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
__attribute__((target("avx2"))) inline void store256(uint8_t* at, __m256i value) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
}
__attribute__((target("avx2"))) inline __m256i divide255x32(__m256i value) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(value, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}
__attribute__((target("avx2"))) inline __m256i blend256(__m256i a, __m256i b, __m256i c, __m256i e) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i low = _mm256_add_epi16(
      divide255x32(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero))),
      divide255x32(_mm256_mullo_epi16(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(e, zero))));
  __m256i high = _mm256_add_epi16(
      divide255x32(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero))),
      divide255x32(_mm256_mullo_epi16(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(e, zero))));
  return _mm256_packus_epi16(low, high);
}

__attribute__((target("avx2"))) inline __m256i keyEqual256(const uint8_t* source, const KeyPattern& pattern, int p,
                                                           int phase, int offset) {
  return _mm256_cmpeq_epi8(load256(source + p + offset), load256(pattern.bytes + 3 + phase + offset));
}

__attribute__((target("avx2"))) void avx2KeyRow(uint8_t* destination, const uint8_t* source, int pixels,
                                                const uint8_t key[3]) {
  const int bytes = pixels * 3;
  const KeyPattern pattern(key);
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i two = _mm256_set1_epi8(2);
  // 32 bytes on, the phase moves by 2.
  int p = 2, phaseOfP = 2;
  keyBytes(destination, source, 0, bytes < 2 ? bytes : 2, key);
  for (; p + 34 <= bytes; p += 32, phaseOfP = phaseOfP == 0 ? 2 : phaseOfP - 1) {
    __m256i before2 = keyEqual256(source, pattern, p, phaseOfP, -2);
    __m256i before1 = keyEqual256(source, pattern, p, phaseOfP, -1);
    __m256i here = keyEqual256(source, pattern, p, phaseOfP, 0);
    __m256i after1 = keyEqual256(source, pattern, p, phaseOfP, 1);
    __m256i after2 = keyEqual256(source, pattern, p, phaseOfP, 2);
    __m256i phase = load256(kPhase + phaseOfP);
    __m256i keyed = _mm256_and_si256(after1, after2);
    keyed = _mm256_blendv_epi8(keyed, _mm256_and_si256(before1, after1), _mm256_cmpeq_epi8(phase, one));
    keyed = _mm256_blendv_epi8(keyed, _mm256_and_si256(before2, before1), _mm256_cmpeq_epi8(phase, two));
    keyed = _mm256_and_si256(keyed, here);
    store256(destination + p, _mm256_blendv_epi8(load256(source + p), load256(destination + p), keyed));
  }
  _mm256_zeroupper();
  if (p < bytes) keyBytes(destination, source, p, bytes, key);
}

__attribute__((target("avx2"))) void avx2MaskRow(uint8_t* destination, const uint8_t* source, const uint8_t* mask,
                                                 int pixels) {
  const int bytes = pixels * 3;
  const __m256i all = _mm256_set1_epi8(-1);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i two = _mm256_set1_epi8(2);
  int p = 0, phaseOfP = 0;
  for (; p + 32 <= bytes; p += 32, phaseOfP = phaseOfP == 0 ? 2 : phaseOfP - 1) {
    __m256i phase = load256(kPhase + phaseOfP);
    __m256i m = _mm256_blendv_epi8(load256(mask + p), load256(mask + p - 1), _mm256_cmpeq_epi8(phase, one));
    m = _mm256_blendv_epi8(m, load256(mask + p - 2), _mm256_cmpeq_epi8(phase, two));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(m, all)) == -1) continue;
    __m256i colour = load256(source + p);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(m, zero)) == -1) {
      store256(destination + p, colour);
      continue;
    }
    store256(destination + p, blend256(colour, _mm256_xor_si256(m, all), load256(destination + p), m));
  }
  _mm256_zeroupper();
  if (p < bytes) maskBytes(destination, source, mask, p, bytes);
}

__attribute__((target("avx2"))) void avx2AlphaRow(uint8_t* destination, const uint8_t* source, int pixels,
                                                  int alpha) {
  const int bytes = pixels * 3;
  const __m256i sourceFactor = _mm256_set1_epi8(static_cast<char>(alpha));
  const __m256i destinationFactor = _mm256_set1_epi8(static_cast<char>(255 - alpha));
  int p = 0;
  for (; p + 32 <= bytes; p += 32)
    store256(destination + p,
             blend256(load256(source + p), sourceFactor, load256(destination + p), destinationFactor));
  _mm256_zeroupper();
  if (p < bytes) alphaBytes(destination, source, p, bytes, alpha);
}

constexpr BlendKernels kSse2{"sse2", sse2KeyRow, sse2MaskRow, sse2AlphaRow};
constexpr BlendKernels kAvx2{"avx2", avx2KeyRow, avx2MaskRow, avx2AlphaRow};

}  // namespace

const BlendKernels& sse2Kernels() { return kSse2; }
const BlendKernels& avx2Kernels() { return kAvx2; }

}  // namespace torvane::graphics

#endif
