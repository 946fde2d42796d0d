/*
 * Blends rows of 24-bit pixels one byte or pixel at a time and picks, once per process, the kernel
 * set for drawing. The processor is probed on the first request, and the resulting list is kept
 * for later calls. The byte forms accept ranges that begin or end inside a pixel, so a vector
 * kernel can hand over its leftover bytes at whatever offset it stopped.
 */
#include "graphics/blend_kernels.h"

#include "graphics/mul_table.h"

#include <vector>

namespace torvane::graphics {

void keyBytes(uint8_t* destination, const uint8_t* source, int first, int end, const uint8_t key[3]) {
  for (int byte = first; byte < end; ++byte) {
    // Rounds down to the pixel's first byte: byte 7 gives 6, so bytes 6 to 8 are compared even
    // when `first` is 7.
    const uint8_t* pixel = source + (byte - byte % 3);
    if (pixel[0] != key[0] || pixel[1] != key[1] || pixel[2] != key[2]) destination[byte] = source[byte];
  }
}

void maskBytes(uint8_t* destination, const uint8_t* source, const uint8_t* mask, int first, int end) {
  for (int byte = first; byte < end; ++byte) {
    int m = mask[byte - byte % 3];
    // The two weights add up to 255, so the sum never exceeds 255 and the cast loses nothing.
    destination[byte] = static_cast<uint8_t>(kMulTable[source[byte]][255 - m] + kMulTable[destination[byte]][m]);
  }
}

void alphaBytes(uint8_t* destination, const uint8_t* source, int first, int end, int alpha) {
  const auto& sourceRow = kMulTable[alpha];
  const auto& destinationRow = kMulTable[255 - alpha];
  for (int byte = first; byte < end; ++byte)
    destination[byte] = static_cast<uint8_t>(sourceRow[source[byte]] + destinationRow[destination[byte]]);
}

namespace {

void scalarKeyRow(uint8_t* destination, const uint8_t* source, int pixels, const uint8_t key[3]) {
  for (int x = 0; x < pixels; ++x, source += 3, destination += 3) {
    if (source[0] == key[0] && source[1] == key[1] && source[2] == key[2]) continue;
    destination[0] = source[0];
    destination[1] = source[1];
    destination[2] = source[2];
  }
}

void scalarMaskRow(uint8_t* destination, const uint8_t* source, const uint8_t* mask, int pixels) {
  for (int x = 0; x < pixels; ++x, source += 3, destination += 3, mask += 3) {
    int m = mask[0];
    // Full mask weighs the source 0 and the destination 255, so skipping gives the same bytes as
    // blending.
    if (m == 255) continue;
    const auto& sourceRow = kMulTable[255 - m];
    const auto& destinationRow = kMulTable[m];
    for (int channel = 0; channel < 3; ++channel)
      destination[channel] = static_cast<uint8_t>(sourceRow[source[channel]] + destinationRow[destination[channel]]);
  }
}

void scalarAlphaRow(uint8_t* destination, const uint8_t* source, int pixels, int alpha) {
  alphaBytes(destination, source, 0, pixels * 3, alpha);
}

constexpr BlendKernels kScalar{"scalar", scalarKeyRow, scalarMaskRow, scalarAlphaRow};

std::vector<const BlendKernels*> detectKernels() {
  // Slowest to fastest: activeKernels() takes the last entry, and the scalar set keeps the list
  // from being empty.
  std::vector<const BlendKernels*> sets{&kScalar};
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) sets.push_back(&sse2Kernels());
  if (__builtin_cpu_supports("avx2")) sets.push_back(&avx2Kernels());
#endif
  return sets;
}

}  // namespace

const BlendKernels& scalarKernels() { return kScalar; }

std::span<const BlendKernels* const> availableKernels() {
  // Never modified after this, so the returned span stays valid.
  static const std::vector<const BlendKernels*> sets = detectKernels();
  return sets;
}

const BlendKernels& activeKernels() {
  static const BlendKernels& chosen = *availableKernels().back();
  return chosen;
}

}  // namespace torvane::graphics
