// SSE2 and AVX2 forms of the row kernels. Pixels are 3 bytes, so a vector holds pixels cut at
// both ends: the key and SSE2 mask kernels find every lane's pixel through its phase (byte
// offset mod 3) and shifted loads, the AVX2 mask kernel steps by 32 whole pixels, and the bytes
// after the last full step go through the scalar byte forms. x / 255 is exact for 16-bit x as
// mulhi(x, 0x8081) >> 7.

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

// maskSpread(r, j) = j + r - (j + r) mod 3: for a 16-byte quarter starting at byte r of a
// pixel, where in the mask bytes loaded r bytes before the quarter byte j finds its pixel's
// first byte. The pairs are the two halves of each AVX2 vector of a 96-byte step (quarters at
// r = 0 and 1, 2 and 0, 1 and 2).
constexpr uint8_t maskSpread(int r, int j) { return static_cast<uint8_t>(j + r - (j + r) % 3); }
struct MaskSpreadPairs {
  alignas(32) uint8_t bytes[3][32];
  constexpr MaskSpreadPairs() : bytes{} {
    constexpr int phases[3][2] = {{0, 1}, {2, 0}, {1, 2}};
    for (int pair = 0; pair < 3; ++pair)
      for (int j = 0; j < 32; ++j) bytes[pair][j] = maskSpread(phases[pair][j / 16], j % 16);
  }
};
constexpr MaskSpreadPairs kMaskSpreadPairs{};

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
    const __m128i here = equal(0);
    // No byte matches: no pixel here is the key.
    if (_mm_movemask_epi8(here) == 0) {
      store128(destination + p, load128(source + p));
      continue;
    }
    __m128i before2 = equal(-2), before1 = equal(-1), after1 = equal(1), after2 = equal(2);
    // Every byte from two before to two after matches: every pixel here is the key.
    if (_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(here, before2), after2)) == 0xFFFF) continue;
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
    const __m256i here = keyEqual256(source, pattern, p, phaseOfP, 0);
    // No byte matches: no pixel here is the key.
    if (_mm256_testz_si256(here, here)) {
      store256(destination + p, load256(source + p));
      continue;
    }
    __m256i before2 = keyEqual256(source, pattern, p, phaseOfP, -2);
    __m256i after2 = keyEqual256(source, pattern, p, phaseOfP, 2);
    // Every byte from two before to two after matches: every pixel here is the key.
    if (_mm256_testc_si256(_mm256_and_si256(_mm256_and_si256(here, before2), after2), _mm256_set1_epi8(-1))) continue;
    __m256i before1 = keyEqual256(source, pattern, p, phaseOfP, -1);
    __m256i after1 = keyEqual256(source, pattern, p, phaseOfP, 1);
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

// 32 pixels a step, as six 16-byte quarters. Quarter c starts at byte r = c mod 3 of a pixel;
// the 16 mask bytes loaded r bytes before it hold the first byte of each of its pixels, and
// kMaskSpreadPairs hands that byte to every byte of the pixel.
__attribute__((target("avx2"))) inline __m256i spreadMask(const uint8_t* mask, int lowQuarter, int highQuarter,
                                                          __m256i spread) {
  const int lowStart = 16 * lowQuarter - lowQuarter % 3, highStart = 16 * highQuarter - highQuarter % 3;
  return _mm256_shuffle_epi8(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(mask + highStart),
                                                 reinterpret_cast<const __m128i*>(mask + lowStart)),
                             spread);
}

// T[a][b] + T[c][e] per byte like blend256, on the even and the odd bytes of each 16-bit lane
// apart: no unpacking, so the shuffle unit is left to the mask.
__attribute__((target("avx2"))) inline __m256i even(__m256i x) {
  return _mm256_and_si256(x, _mm256_set1_epi16(0x00FF));
}
__attribute__((target("avx2"))) inline __m256i odd(__m256i x) { return _mm256_srli_epi16(x, 8); }

__attribute__((target("avx2"))) inline __m256i blendEvenOdd256(__m256i a, __m256i b, __m256i c, __m256i e) {
  const __m256i evenSums = _mm256_add_epi16(divide255x32(_mm256_mullo_epi16(even(a), even(b))),
                                            divide255x32(_mm256_mullo_epi16(even(c), even(e))));
  const __m256i oddSums = _mm256_add_epi16(divide255x32(_mm256_mullo_epi16(odd(a), odd(b))),
                                           divide255x32(_mm256_mullo_epi16(odd(c), odd(e))));
  return _mm256_or_si256(evenSums, _mm256_slli_epi16(oddSums, 8));
}

__attribute__((target("avx2"))) inline void maskStep(uint8_t* destination, const uint8_t* source, __m256i m) {
  const __m256i notM = _mm256_xor_si256(m, _mm256_set1_epi8(-1));
  store256(destination, blendEvenOdd256(load256(source), notM, load256(destination), m));
}

__attribute__((target("avx2"))) void avx2MaskRow(uint8_t* destination, const uint8_t* source, const uint8_t* mask,
                                                 int pixels) {
  const int bytes = pixels * 3;
  const __m256i all = _mm256_set1_epi8(-1);
  const __m256i spread01 = load256(kMaskSpreadPairs.bytes[0]);
  const __m256i spread20 = load256(kMaskSpreadPairs.bytes[1]);
  const __m256i spread12 = load256(kMaskSpreadPairs.bytes[2]);
  int p = 0;
  for (; p + 96 <= bytes; p += 96) {
    const __m256i m0 = spreadMask(mask + p, 0, 1, spread01);
    const __m256i m1 = spreadMask(mask + p, 2, 3, spread20);
    const __m256i m2 = spreadMask(mask + p, 4, 5, spread12);
    // A step wholly opaque leaves the destination; one wholly clear is a copy.
    if (_mm256_testc_si256(_mm256_and_si256(_mm256_and_si256(m0, m1), m2), all)) continue;
    if (_mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(m0, m1), m2), all)) {
      for (int part = 0; part < 96; part += 32) store256(destination + p + part, load256(source + p + part));
      continue;
    }
    maskStep(destination + p, source + p, m0);
    maskStep(destination + p + 32, source + p + 32, m1);
    maskStep(destination + p + 64, source + p + 64, m2);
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
