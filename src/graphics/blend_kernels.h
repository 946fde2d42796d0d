#pragma once
// Row kernels of the hot sprite-drawing cases, 24-bit source onto 24-bit destination, each
// bit-identical to the MulTable formulas. The scalar set is the reference; on x86-64 SSE2 and
// AVX2 sets are chosen once at run time by what the processor supports.

#include <cstdint>
#include <span>

namespace torvane::graphics {

struct BlendKernels {
  const char* name;
  // Colour key: pixels equal to key (blue, green, red) leave the destination; others are copied.
  void (*keyRow)(uint8_t* destination, const uint8_t* source, int pixels, const uint8_t key[3]);
  // Alpha mask: out = T[s][255 - m] + T[d][m], m = the blue byte of the mask pixel. The two
  // bytes before `mask` must be readable (in a Surface the colour half lies there).
  void (*maskRow)(uint8_t* destination, const uint8_t* source, const uint8_t* mask, int pixels);
  // Whole-image alpha: out = T[s][alpha] + T[d][255 - alpha].
  void (*alphaRow)(uint8_t* destination, const uint8_t* source, int pixels, int alpha);
};

const BlendKernels& scalarKernels();
// Every set this processor can run, scalar first; the last is the fastest.
std::span<const BlendKernels* const> availableKernels();
// The set drawing uses.
const BlendKernels& activeKernels();

// Byte-level scalar forms, shared with the vector kernels for the bytes after their last full
// vector; `first` and `end` are byte offsets into the row.
void keyBytes(uint8_t* destination, const uint8_t* source, int first, int end, const uint8_t key[3]);
void maskBytes(uint8_t* destination, const uint8_t* source, const uint8_t* mask, int first, int end);
void alphaBytes(uint8_t* destination, const uint8_t* source, int first, int end, int alpha);

#if defined(__x86_64__)
const BlendKernels& sse2Kernels();
const BlendKernels& avx2Kernels();
#endif

}  // namespace torvane::graphics
