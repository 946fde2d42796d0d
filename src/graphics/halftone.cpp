/*
 * Scales a rectangle of one Surface to fill a whole 24-bit Surface. Each target pixel becomes the
 * average of the source pixels it covers, as divided up by spanFor. When neither direction shrinks
 * and the source is true colour, that average is a single pixel, so halftoneStretch hands over to
 * the plain copy in enlarge.
 */
#include "graphics/halftone.h"

#include <algorithm>
#include <vector>

namespace torvane::graphics {

namespace {

// The source span [first, end) under target index i of n over a source length of m.
struct Span {
  int first;
  int end;
};

Span spanFor(int i, int n, int m) {
  int first = static_cast<int>(static_cast<int64_t>(i) * m / n);
  // Each span ends where the next begins: shrinking 5 pixels to 2 gives [0, 2) and [2, 5). The
  // 64-bit product avoids overflow.
  int end = static_cast<int>(static_cast<int64_t>(i + 1) * m / n);
  // Enlarging 2 to 4 makes the first span [0, 0), widened here to [0, 1), so a span is never
  // empty.
  return {first, std::max(end, first + 1)};
}

// Enlarging a 24-bit picture: every target pixel lies over exactly one source pixel.
void enlarge(const Surface& source, int sourceX, int sourceY, int width, int height, Surface& destination) {
  // Byte offsets are the same for every row, so they are worked out once.
  std::vector<int> offsets(static_cast<size_t>(destination.width));
  for (int x = 0; x < destination.width; ++x)
    offsets[static_cast<size_t>(x)] = (sourceX + spanFor(x, destination.width, width).first) * 3;
  for (int y = 0; y < destination.height; ++y) {
    const uint8_t* line = source.rowFromTop(sourceY + spanFor(y, destination.height, height).first);
    uint8_t* target = destination.rowFromTop(y);
    for (int x = 0; x < destination.width; ++x, target += 3) {
      const uint8_t* pixel = line + offsets[static_cast<size_t>(x)];
      target[0] = pixel[0];
      target[1] = pixel[1];
      target[2] = pixel[2];
    }
  }
}

}  // namespace

void halftoneStretch(const Surface& source, int sourceX, int sourceY, int width, int height, Surface& destination) {
  // Unsuitable surfaces or a source rectangle reaching outside leave the destination untouched.
  if (!source.hasImage() || !destination.hasImage() || destination.bitsPerPixel != 24) return;
  if (width <= 0 || height <= 0 || sourceX < 0 || sourceY < 0 || sourceX + width > source.width ||
      sourceY + height > source.height)
    return;
  std::vector<Span> columns(static_cast<size_t>(destination.width));
  for (int x = 0; x < destination.width; ++x) columns[static_cast<size_t>(x)] = spanFor(x, destination.width, width);
  // 24-bit sources, the usual case, are read in place; other depths go through their palette.
  const bool trueColour = source.bitsPerPixel == 24 && source.palette_size == 0;
  // Both directions must qualify; if one shrinks, several pixels need averaging.
  if (trueColour && width <= destination.width && height <= destination.height) {
    enlarge(source, sourceX, sourceY, width, height, destination);
    return;
  }
  uint8_t colour[3];
  for (int y = 0; y < destination.height; ++y) {
    const Span rows = spanFor(y, destination.height, height);
    uint8_t* target = destination.rowFromTop(y);
    for (int x = 0; x < destination.width; ++x) {
      const Span span = columns[static_cast<size_t>(x)];
      uint32_t sum[3] = {0, 0, 0};
      for (int row = rows.first; row < rows.end; ++row) {
        const uint8_t* line = source.rowFromTop(sourceY + row);
        for (int column = span.first; column < span.end; ++column) {
          const uint8_t* pixel = colour;
          if (trueColour) pixel = line + (sourceX + column) * 3;
          else pixelColour(source, sourceX + column, sourceY + row, colour);
          for (int c = 0; c < 3; ++c) sum[c] += pixel[c];
        }
      }
      // At least 1, because spans are never empty. The division truncates: 10 and 11 average to
      // 10.
      const uint32_t count = static_cast<uint32_t>((rows.end - rows.first) * (span.end - span.first));
      for (int c = 0; c < 3; ++c) target[x * 3 + c] = static_cast<uint8_t>(sum[c] / count);
    }
  }
}

}  // namespace torvane::graphics
