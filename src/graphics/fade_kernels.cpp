/*
 * Holds the table-driven cross-fade row and picks the kernel the fade uses. Detection starts with
 * the scalar form and adds the vector forms the processor supports, slowest first, so the active
 * kernel is the last in the list; both list and choice are made on first use and then kept.
 */
#include "graphics/fade_kernels.h"

#include "graphics/mul_table.h"

#include <vector>

namespace torvane::graphics {

void fadeAlternateBytes(uint8_t* out, const uint8_t* scene, const uint8_t* old, int first, int bytes, int level,
                        int parity) {
  const auto& sceneRow = kMulTable[level];
  const auto& oldRow = kMulTable[255 - level];
  // Parity refers to the index within the row, not to `first`: starting at 96 with parity 1, the
  // first byte written is 97.
  if ((first & 1) != parity) ++first;
  for (int i = first; i < bytes; i += 2) out[i] = static_cast<uint8_t>(sceneRow[scene[i]] + oldRow[old[i]]);
}

namespace {

void scalarAlternateRow(uint8_t* out, const uint8_t* scene, const uint8_t* old, int bytes, int level, int parity) {
  fadeAlternateBytes(out, scene, old, 0, bytes, level, parity);
}

constexpr FadeKernel kScalar{"scalar", scalarAlternateRow};

std::vector<const FadeKernel*> detectKernels() {
  std::vector<const FadeKernel*> kernels{&kScalar};
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) kernels.push_back(&sse2FadeKernel());
  if (__builtin_cpu_supports("avx2")) kernels.push_back(&avx2FadeKernel());
#endif
  return kernels;
}

}  // namespace

const FadeKernel& scalarFadeKernel() { return kScalar; }

std::span<const FadeKernel* const> availableFadeKernels() {
  static const std::vector<const FadeKernel*> kernels = detectKernels();
  return kernels;
}

const FadeKernel& activeFadeKernel() {
  static const FadeKernel& chosen = *availableFadeKernels().back();
  return chosen;
}

}  // namespace torvane::graphics
