#include "text/glyph_blend.h"

#include "graphics/mul_table.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torvane::text {

using graphics::kMulTable;

namespace {

bool inside(const graphics::Surface& surface, int x, int y) {
  return x >= 0 && y >= 0 && x < surface.width && y < surface.height;
}

// Each channel of the pixel times (255 − a) / 255.
void darken(graphics::Surface& screen, int x, int y, uint8_t a) {
  if (a == 0 || !inside(screen, x, y)) return;
  uint8_t* pixel = screen.rowFromTop(y) + 3 * x;
  const auto& keep = kMulTable[255 - a];
  pixel[0] = keep[pixel[0]];
  pixel[1] = keep[pixel[1]];
  pixel[2] = keep[pixel[2]];
}

void quarter(graphics::Surface& screen, int x, int y) {
  if (!inside(screen, x, y)) return;
  uint8_t* pixel = screen.rowFromTop(y) + 3 * x;
  pixel[0] >>= 2;
  pixel[1] >>= 2;
  pixel[2] >>= 2;
}

// The blend of one pixel, and its record in the layers.
void blendPixel(graphics::Surface& screen, TextLayers* layers, int x, int y, uint8_t a, TextColour colour) {
  const auto& cover = kMulTable[a];
  const uint8_t blue = cover[colour.blue], green = cover[colour.green], red = cover[colour.red];
  if (inside(screen, x, y) && a != 0) {
    uint8_t* pixel = screen.rowFromTop(y) + 3 * x;
    const auto& keep = kMulTable[255 - a];
    pixel[0] = static_cast<uint8_t>(std::min(255, keep[pixel[0]] + blue));
    pixel[1] = static_cast<uint8_t>(std::min(255, keep[pixel[1]] + green));
    pixel[2] = static_cast<uint8_t>(std::min(255, keep[pixel[2]] + red));
  }
  if (layers && inside(layers->colour, x, y) && x < layers->coverage.width && y < layers->coverage.height) {
    uint8_t* recorded = layers->colour.rowFromTop(y) + 3 * x;
    recorded[0] = blue;
    recorded[1] = green;
    recorded[2] = red;
    layers->coverage.rowFromTop(y)[x] = a;
  }
}

// The layers' copy of one cell row: coverage as it is, colour premultiplied.
void recordRow(TextLayers& layers, const uint8_t* coverage, int width, int x, int y, TextColour colour) {
  if (y < 0 || y >= layers.colour.height || y >= layers.coverage.height) return;
  const int layerWidth = std::min(layers.colour.width, layers.coverage.width);
  const int first = std::max(0, -x), end = std::min(width, layerWidth - x);
  if (first >= end) return;
  std::memcpy(layers.coverage.rowFromTop(y) + x + first, coverage + first, static_cast<size_t>(end - first));
  uint8_t* recorded = layers.colour.rowFromTop(y) + 3 * (x + first);
  std::memset(recorded, 0, 3 * static_cast<size_t>(end - first));
  for (int i = first; i < end; ++i, recorded += 3) {
    const uint8_t a = coverage[i];
    if (a == 0) continue;
    const auto& cover = kMulTable[a];
    recorded[0] = cover[colour.blue];
    recorded[1] = cover[colour.green];
    recorded[2] = cover[colour.red];
  }
}

// One cell row into the screen where it is clipped, pixel by pixel, left to right; with
// `rightShadow` each pixel darkens the one to its right right after its own blend.
void blendClippedRow(graphics::Surface& screen, const uint8_t* coverage, int width, int x, int y, TextColour colour,
                     bool rightShadow) {
  if (y < 0 || y >= screen.height) return;
  uint8_t* row = screen.rowFromTop(y);
  const int first = std::max(0, -x), end = std::min(width, screen.width - x);
  // The shadow of the pixel just left of the screen still falls on its first column.
  if (rightShadow && first > 0 && first - 1 < width && x + first < screen.width)
    darken(screen, x + first, y, coverage[first - 1]);
  for (int i = first; i < end; ++i) {
    const uint8_t a = coverage[i];
    if (a == 0) continue;
    uint8_t* pixel = row + 3 * (x + i);
    const auto& keep = kMulTable[255 - a];
    const auto& cover = kMulTable[a];
    pixel[0] = static_cast<uint8_t>(std::min(255, keep[pixel[0]] + cover[colour.blue]));
    pixel[1] = static_cast<uint8_t>(std::min(255, keep[pixel[1]] + cover[colour.green]));
    pixel[2] = static_cast<uint8_t>(std::min(255, keep[pixel[2]] + cover[colour.red]));
    if (rightShadow && x + i + 1 < screen.width) {
      pixel[3] = keep[pixel[3]];
      pixel[4] = keep[pixel[4]];
      pixel[5] = keep[pixel[5]];
    }
  }
}

// A whole row on the screen, byte by byte. Byte k of the span has its coverage at spread[3 + k]
// and that of the pixel to its left at spread[k], so the right-neighbour shadow is a darkening
// by the left pixel's coverage before the byte's own blend: the same order as pixel by pixel.
// The span is the row's 3 × width bytes, plus the shadowed pixel after it. P goes to `recorded`
// (3 × width bytes) when given.
struct SpanBlend {
  const uint8_t* spread;
  const uint8_t* colours;  // blue, green, red repeated, 64 bytes
  bool rightShadow;
  uint8_t* recorded;
  int recordedBytes;

  void scalar(uint8_t* span, int bytes) const {
    for (int k = 0; k < bytes; ++k) {
      int channel = span[k];
      if (rightShadow) channel = kMulTable[channel][255 - spread[k]];
      const uint8_t a = spread[3 + k];
      const uint8_t cover = kMulTable[colours[k % 48]][a];
      span[k] = static_cast<uint8_t>(std::min(255, kMulTable[channel][255 - a] + cover));
      if (recorded && k < recordedBytes) recorded[k] = cover;
    }
  }

  void run(uint8_t* span, int bytes, [[maybe_unused]] BlendKernel kernel) const {
#if defined(__SSE2__)
    if (kernel == BlendKernel::Fastest) return vector(span, bytes);
#endif
    scalar(span, bytes);
  }

#if defined(__SSE2__)
  // x / 255 for every 16-bit x, exactly: (x · 0x8081) >> 23.
  static __m128i divide255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(int16_t(0x8081))), 7); }

  // The 16 bytes from span byte k on, given as they were before the blend.
  void chunk(__m128i screen, uint8_t* span, int k) const {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(spread + 3 + k));
    const __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + k % 48));
    __m128i low = _mm_unpacklo_epi8(screen, zero), high = _mm_unpackhi_epi8(screen, zero);
    if (rightShadow) {
      const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(spread + k));
      low = divide255(_mm_mullo_epi16(low, _mm_sub_epi16(full, _mm_unpacklo_epi8(left, zero))));
      high = divide255(_mm_mullo_epi16(high, _mm_sub_epi16(full, _mm_unpackhi_epi8(left, zero))));
    }
    const __m128i aLow = _mm_unpacklo_epi8(own, zero), aHigh = _mm_unpackhi_epi8(own, zero);
    low = divide255(_mm_mullo_epi16(low, _mm_sub_epi16(full, aLow)));
    high = divide255(_mm_mullo_epi16(high, _mm_sub_epi16(full, aHigh)));
    const __m128i cover = _mm_packus_epi16(divide255(_mm_mullo_epi16(_mm_unpacklo_epi8(colour, zero), aLow)),
                                           divide255(_mm_mullo_epi16(_mm_unpackhi_epi8(colour, zero), aHigh)));
    // Unsigned saturation is the min(255, …).
    _mm_storeu_si128(reinterpret_cast<__m128i*>(span + k), _mm_adds_epu8(_mm_packus_epi16(low, high), cover));
    if (recorded && k < recordedBytes) {
      if (k + 16 <= recordedBytes) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(recorded + k), cover);
      } else {
        alignas(16) uint8_t part[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(part), cover);
        std::memcpy(recorded + k, part, static_cast<size_t>(recordedBytes - k));
      }
    }
  }

  // Every byte depends only on its own old value, so a last partial chunk is done as the 16
  // bytes ending the span, from their old values kept aside: the bytes it shares with the
  // chunk before get the same results again. Spans shorter than a chunk go the plain way.
  void vector(uint8_t* span, int bytes) const {
    if (bytes < 16) return scalar(span, bytes);
    const int last = bytes - 16;
    const __m128i lastOld = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span + last));
    int k = 0;
    for (; k + 16 <= bytes; k += 16) chunk(_mm_loadu_si128(reinterpret_cast<const __m128i*>(span + k)), span, k);
    if (k < bytes) chunk(lastOld, span, last);
  }
#endif
};

}  // namespace

void blendCell(graphics::Surface& screen, TextLayers* layers, const CellCoverage& coverage, int x, int y,
               TextColour colour, GlyphShadow shadow, BlendKernel kernel) {
  if (screen.bitsPerPixel != 24 || coverage.width <= 0) return;
  // A cell this far off lies outside every surface, and its right edge would not fit an int.
  if (x > INT_MAX - coverage.width - 1 || y > INT_MAX - coverage.height) return;
  if (shadow.rule == ShadowRule::Offset) {
    const int64_t shadowX = int64_t{x} + shadow.dx, shadowY = int64_t{y} + shadow.dy;
    if (shadowX > -coverage.width && shadowX < screen.width && shadowY > -coverage.height && shadowY < screen.height)
      for (int j = 0; j < coverage.height; ++j)
        for (int i = 0; i < coverage.width; ++i)
          darken(screen, static_cast<int>(shadowX) + i, static_cast<int>(shadowY) + j, coverage.at(i, j));
  }
  const bool rightShadow = shadow.rule == ShadowRule::RightNeighbour;
  CellCoverage spreadNow;
  const CellCoverage* spreadFrom = &coverage;
  if (coverage.perByte.size() != coverage.perByteSize() || coverage.ink.size() != static_cast<size_t>(coverage.height)) {
    spreadNow.width = coverage.width;
    spreadNow.height = coverage.height;
    spreadNow.values = coverage.values;
    spreadPerByte(spreadNow);
    spreadFrom = &spreadNow;
  }
  alignas(16) uint8_t colours[64];
  for (int k = 0; k < 64; ++k) colours[k] = k % 3 == 0 ? colour.blue : k % 3 == 1 ? colour.green : colour.red;

  const int spanEnd = x + coverage.width + (rightShadow ? 1 : 0);
  const int recordedEnd = x + coverage.width;
  for (int j = 0; j < coverage.height; ++j) {
    const int row = y + j;
    const uint8_t* values = coverage.values.data() + static_cast<size_t>(j) * coverage.width;
    const bool rowOnScreen = row >= 0 && row < screen.height && x >= 0 && spanEnd <= screen.width;
    const bool rowInLayers = layers && row >= 0 && row < layers->colour.height && row < layers->coverage.height &&
                             x >= 0 && recordedEnd <= layers->colour.width && recordedEnd <= layers->coverage.width;
    if (!rowOnScreen) {
      blendClippedRow(screen, values, coverage.width, x, row, colour, rightShadow);
      if (layers) recordRow(*layers, values, coverage.width, x, row, colour);
      continue;
    }
    // Only the inked part of the row (and the pixel its shadow falls on) changes the screen.
    const InkSpan ink = spreadFrom->ink[j];
    uint8_t* recorded = rowInLayers ? layers->colour.rowFromTop(row) + 3 * x : nullptr;
    if (recorded) std::memset(recorded, 0, 3 * static_cast<size_t>(coverage.width));
    if (ink.first < ink.end) {
      const int end = ink.end + (rightShadow ? 1 : 0);
      // The shadowed pixel is recorded too while it lies in the cell: its coverage is 0.
      SpanBlend blend{spreadFrom->perByte.data() + spreadFrom->perByteStride() * j + 3 * ink.first, colours,
                      rightShadow, recorded ? recorded + 3 * ink.first : nullptr,
                      3 * (std::min(end, coverage.width) - ink.first)};
      blend.run(screen.rowFromTop(row) + 3 * (x + ink.first), 3 * (end - ink.first), kernel);
    }
    if (rowInLayers) std::memcpy(layers->coverage.rowFromTop(row) + x, values, static_cast<size_t>(coverage.width));
    else if (layers) recordRow(*layers, values, coverage.width, x, row, colour);
  }
}

void blendRuby(graphics::Surface& screen, TextLayers* layers, const CellCoverage& coverage, int x, int y,
               TextColour colour, bool shadow) {
  if (screen.bitsPerPixel != 24) return;
  for (int j = 0; j < coverage.height; ++j) {
    for (int i = 0; i < coverage.width; ++i) {
      const uint8_t a = coverage.at(i, j);
      blendPixel(screen, layers, x + i, y + j, a, colour);
      if (shadow && a > 64) quarter(screen, x + i + 1, y + j);
    }
  }
}

}  // namespace torvane::text
