#pragma once
// The cross-fade's row kernel: half of a row's bytes per step, the even bytes in one step and
// the odd ones in the next, each bit-identical to the MulTable formula. Chosen once at run time
// like the sprite kernels.

#include <cstdint>
#include <span>

namespace torvane::graphics {

struct FadeKernel {
  const char* name;
  // For the bytes i of `bytes` with i mod 2 = parity: out[i] = T[level][scene[i]] +
  // T[255 - level][old[i]]. The other bytes of `out` stay as they are.
  void (*alternateRow)(uint8_t* out, const uint8_t* scene, const uint8_t* old, int bytes, int level, int parity);
};

const FadeKernel& scalarFadeKernel();
// Every form this processor can run, scalar first; the last is the fastest.
std::span<const FadeKernel* const> availableFadeKernels();
const FadeKernel& activeFadeKernel();

// The scalar form from byte `first` on, shared with the vector forms for their last bytes.
void fadeAlternateBytes(uint8_t* out, const uint8_t* scene, const uint8_t* old, int first, int bytes, int level,
                        int parity);

#if defined(__x86_64__)
const FadeKernel& sse2FadeKernel();
const FadeKernel& avx2FadeKernel();
#endif

}  // namespace torvane::graphics
