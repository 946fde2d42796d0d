/*
 * Draws cells of a Surface onto 24-bit Surfaces by writing pixel bytes directly, in blue, green,
 * red order. Upright drawing clips the cell first and then handles it row by row, with a row
 * routine chosen by source depth. Rotated and matrix drawing each work out an inverse mapping and
 * a bounding box, then share one sampler that looks up a source pixel for every destination pixel
 * in the box. Both paths clamp the source's cell number in place before using it, so drawing can
 * modify the source. The copy, stretch and convert functions ignore cells, keys and alpha and
 * treat the image as a plain grid of pixels.
 */
#include "graphics/draw.h"

#include "graphics/blend_kernels.h"
#include "graphics/mul_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace torvane::graphics {
namespace {

// Both indices must stay within 0 to 255, so an alpha is capped and its negative "none" value
// handled before any lookup.
const MulTable& T = kMulTable;

enum class Depth { Unsupported, Truecolour, Paletted };

// Only 24-bit images and 8-bit images with a full palette are drawn; an alpha-mask image must
// be 24-bit.
Depth drawableDepth(const Surface& source) {
  Depth depth = Depth::Unsupported;
  if (!source.hasImage()) return depth;
  if (source.bitsPerPixel == 24 && source.palette_size == 0) depth = Depth::Truecolour;
  if (source.bitsPerPixel == 8 && source.palette_size == 256) depth = Depth::Paletted;
  // The mask is read at a distance of three bytes per pixel from the colour, which has no meaning
  // in an 8-bit row.
  if (source.trans_mode == kAlphaMask && depth != Depth::Truecolour) return Depth::Unsupported;
  return depth;
}

bool isKeyMode(int mode) { return mode == kTopLeftKey || mode == kExplicitKey || mode == kTopRightKey; }

void clampCell(Surface& source) {
  // The order of the two tests matters: with a cell_count of 0 the first one gives -1 and the
  // second brings it back to 0. Cell 7 of 4 becomes 3.
  if (source.cell >= source.cell_count) source.cell = source.cell_count - 1;
  if (source.cell < 0) source.cell = 0;
}

// The key of a keyed source: a colour (24-bit) or a palette index (8-bit), taken from the top
// row at the given column for modes 0 and 4.
struct Key {
  uint8_t colour[3] = {};
  int index = -1;
};

// The row is read even for modes that use no key; callers then ignore the result. Both columns
// must lie inside the image.
Key keyOf(const Surface& source, Depth depth, int topLeftColumn, int topRightColumn) {
  Key key;
  const uint8_t* top = source.rowFromTop(0);
  int column = source.trans_mode == kTopRightKey ? topRightColumn : topLeftColumn;
  if (source.trans_mode == kExplicitKey) {
    // Blue comes first to match the byte order of the pixels, since the drawing loops compare the
    // three bytes position by position.
    key.colour[0] = static_cast<uint8_t>(source.key_blue);
    key.colour[1] = static_cast<uint8_t>(source.key_green);
    key.colour[2] = static_cast<uint8_t>(source.key_red);
    key.index = source.key_index;
  } else if (depth == Depth::Truecolour) {
    std::memcpy(key.colour, top + column * 3, 3);
  } else {
    key.index = top[column];
  }
  return key;
}

// The two weights add up to 255, so an alpha of 64 takes 64 parts of the source and 191 of the
// destination.
uint8_t blend(int s, int d, int alpha) { return static_cast<uint8_t>(T[s][alpha] + T[d][255 - alpha]); }

// An alpha of -1 means no whole-image alpha and selects the cheaper variant in each mode. Here
// width is the clipped run to draw, while cellWidth is the full cell and serves only to find the
// mask.
void drawTruecolourRow(const Surface& source, uint8_t* d, const uint8_t* s, int width, int alpha, const Key& key,
                       int cellWidth) {
  const BlendKernels& kernels = activeKernels();
  int mode = source.trans_mode;
  if (mode == kAlphaMask) {
    // The mask lies in the same row, one full cell width right of the colours. With a cell 100
    // wide clipped by 10 on the left, s is at pixel 10 and the mask at 110; using the clipped
    // width here would read the wrong column.
    const uint8_t* mask = s + cellWidth * 3;
    if (source.is_text) {
      for (int i = 0; i < width * 3; ++i) {
        // The first byte of each mask pixel serves all three channels: i = 7 reads mask byte 6.
        int m = mask[i - i % 3];
        // Text colour is added rather than mixed: the mask only scales the background, and alpha
        // only scales the text. The sum can therefore pass 255 and is capped below.
        int out = alpha < 0 ? s[i] + T[d[i]][m] : T[d[i]][m] + T[alpha][s[i]];
        d[i] = static_cast<uint8_t>(std::min(255, out));
      }
    } else if (alpha < 0) {
      kernels.maskRow(d, s, mask, width);
    } else {
      for (int i = 0; i < width * 3; ++i) {
        // Mask values count backwards, 0 being fully source and 255 fully background, so the mask
        // is inverted before alpha scales it. A mask of 155 with alpha 128 gives 100 scaled by
        // 128/255, about 50.
        int opacity = T[255 - mask[i - i % 3]][alpha];
        d[i] = blend(s[i], d[i], opacity);
      }
    }
  } else if (isKeyMode(mode)) {
    if (alpha < 0) {
      kernels.keyRow(d, s, width, key.colour);
      return;
    }
    // The pointers advance in the loop header, so skipping a key pixel still moves both on.
    for (int x = 0; x < width; ++x, s += 3, d += 3) {
      if (s[0] == key.colour[0] && s[1] == key.colour[1] && s[2] == key.colour[2]) continue;
      for (int channel = 0; channel < 3; ++channel) d[channel] = blend(s[channel], d[channel], alpha);
    }
  } else if (alpha < 0) {
    std::memcpy(d, s, static_cast<size_t>(width) * 3);
  } else {
    kernels.alphaRow(d, s, width, alpha);
  }
}

void drawPalettedRow(const Surface& source, uint8_t* d, const uint8_t* s, int width, int alpha, const Key& key) {
  bool keyed = isKeyMode(source.trans_mode);
  for (int x = 0; x < width; ++x, d += 3) {
    int index = s[x];
    // The key is compared by index, not colour, so another palette entry with the same colour is
    // still drawn.
    if (keyed && index == key.index) continue;
    // Palette entries are four bytes apart, and only the first three are used as colour.
    const uint8_t* colour = source.palette.data() + index * 4;
    for (int channel = 0; channel < 3; ++channel)
      d[channel] = alpha < 0 ? colour[channel] : blend(colour[channel], d[channel], alpha);
  }
}

// Whole-image alpha as the drawing routines use it: -1 none, otherwise at most 255.
int effectiveAlpha(const Surface& source) { return source.alpha < 0 ? -1 : std::min(source.alpha, 255); }

bool isDrawableDestination(const Surface& destination) {
  return destination.hasImage() && destination.bitsPerPixel == 24;
}

// --- rotated and matrix drawing ---

struct InverseMapping {
  double ux, uy, vx, vy;  // source steps per destination column (ux, vx) and row (uy, vy)
};

// 16.16 fixed point, truncated; false when the value does not fit, which draws nothing.
bool toFixed(double value, int64_t& fixed) {
  double scaled = value * 65536.0;
  // The bound lies below the int64_t maximum of about 9.2e18, because converting a double that
  // does not fit is undefined. A value of 1.5 becomes 98304.
  if (!std::isfinite(scaled) || std::fabs(scaled) > 4e18) return false;
  fixed = static_cast<int64_t>(scaled);
  return true;
}

// Scales the colour towards black without mixing in the destination, unlike blend.
uint8_t transformedOut(int s, int alpha) { return alpha == 255 ? static_cast<uint8_t>(s) : T[alpha][s]; }

// Walks the destination and looks backwards into the source, so enlarging leaves no holes. Unlike
// in ClipRect, right and bottom are excluded here.
void drawMapped(Surface& source, Surface& destination, int cx, int cy, int64_t left, int64_t top, int64_t right,
                int64_t bottom, const InverseMapping& mapping) {
  Depth depth = drawableDepth(source);
  if (depth == Depth::Unsupported || !isDrawableDestination(destination)) return;
  clampCell(source);
  const int cellWidth = cell_width(source);
  const int height = source.height;
  const int cellStart = source.cell * slotWidth(source);
  if (cellWidth <= 0) return;
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, cell_width(destination));
  bottom = std::min<int64_t>(bottom, destination.height);
  if (left >= right || top >= bottom) return;

  // No alpha becomes 255 here, not the -1 that effectiveAlpha gives the upright routines.
  int alpha = source.alpha < 0 ? 255 : std::min(source.alpha, 255);
  Key key = keyOf(source, depth, cellStart, (source.cell + 1) * cellWidth - 1);
  int64_t ux, uy, vx, vy, u0, v0;
  // Must follow the clipping above, because u0 and v0 are the source position of the clipped box's
  // first pixel.
  double dx = static_cast<double>(left - cx), dy = static_cast<double>(top - cy);
  // The centre of the cell lands on (cx, cy). For a cell 100 wide at 200 percent, unturned, ux is
  // 0.5: column offset -100 reads 50 - 50 = 0 and offset 99 reads 99.5, still inside the cell.
  if (!toFixed(mapping.ux, ux) || !toFixed(mapping.uy, uy) || !toFixed(mapping.vx, vx) || !toFixed(mapping.vy, vy) ||
      !toFixed(cellWidth / 2 + dx * mapping.ux + dy * mapping.uy, u0) ||
      !toFixed(dx * mapping.vx + dy * mapping.vy + height / 2, v0))
    return;
  // Limits are those of one cell, so sampling cannot stray into a neighbouring cell or the mask.
  const uint64_t uLimit = static_cast<uint64_t>(cellWidth) << 16;
  const uint64_t vLimit = static_cast<uint64_t>(height) << 16;
  const int mode = source.trans_mode;
  const int bytesPerPixel = depth == Depth::Paletted ? 1 : 3;
  // Row starts are looked up once, already moved to the current cell, because a turned scan line
  // can change source row at every pixel.
  std::vector<const uint8_t*> sourceRows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    sourceRows[static_cast<size_t>(y)] = source.rowFromTop(y) + static_cast<size_t>(cellStart) * bytesPerPixel;

  // One loop per kind of pixel, so the mode is decided once per draw, not per pixel.
  auto run = [&](auto drawPixel) {
    // Advances the captured u0 and v0 themselves, so run may be called only once per draw.
    for (int64_t row = top; row < bottom; ++row, u0 += uy, v0 += vy) {
      uint8_t* d = destination.rowFromTop(static_cast<int>(row)) + left * 3;
      int64_t u = u0, v = v0;
      for (int64_t column = left; column < right; ++column, u += ux, v += vx, d += 3) {
        // A negative position turns into a huge unsigned number, so one comparison rejects both
        // ends. It must come before the shift and the table lookup.
        if (static_cast<uint64_t>(u) >= uLimit || static_cast<uint64_t>(v) >= vLimit) continue;
        drawPixel(d, sourceRows[static_cast<size_t>(v >> 16)] + (u >> 16) * bytesPerPixel);
      }
    }
  };
  if (depth == Depth::Paletted) {
    const bool keyed = isKeyMode(mode);
    run([&](uint8_t* d, const uint8_t* s) {
      if (keyed && *s == key.index) return;
      const uint8_t* colour = source.palette.data() + *s * 4;
      for (int channel = 0; channel < 3; ++channel) d[channel] = T[alpha][colour[channel]];
    });
  } else if (mode == kAlphaMask) {
    const int maskOffset = cellWidth * 3;
    run([&](uint8_t* d, const uint8_t* s) {
      int m = s[maskOffset];
      if (alpha == 255) {
        for (int channel = 0; channel < 3; ++channel)
          d[channel] = static_cast<uint8_t>(T[m][d[channel]] + T[255 - m][s[channel]]);
        return;
      }
      // Only the masked mode lets alpha blend with the destination; the other modes here scale the
      // source colour alone.
      int opacity = T[255 - m][alpha];
      for (int channel = 0; channel < 3; ++channel)
        d[channel] = static_cast<uint8_t>(T[opacity][s[channel]] + T[255 - opacity][d[channel]]);
    });
  } else if (isKeyMode(mode)) {
    run([&](uint8_t* d, const uint8_t* s) {
      if (s[0] == key.colour[0] && s[1] == key.colour[1] && s[2] == key.colour[2]) return;
      for (int channel = 0; channel < 3; ++channel) d[channel] = transformedOut(s[channel], alpha);
    });
  } else if (alpha == 255) {
    run([](uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 3); });
  } else {
    run([&](uint8_t* d, const uint8_t* s) {
      for (int channel = 0; channel < 3; ++channel) d[channel] = T[alpha][s[channel]];
    });
  }
}

}  // namespace

ClipRect clipOfSize(int x, int y, int width, int height) {
  auto lastOf = [](int start, int size) {
    // The last pixel is included, so x = 10 with width 5 ends at 14. A size of 0 ends one before
    // the start, which draw_sprite treats as empty.
    int64_t last = static_cast<int64_t>(start) + size - 1;
    return static_cast<int>(std::clamp<int64_t>(last, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  return {x, y, lastOf(x, width), lastOf(y, height)};
}

void draw_sprite(Surface& source, Surface& destination, std::optional<ClipRect> clip, int x, int y) {
  if (!isDrawableDestination(destination)) return;
  // The clip never reaches outside the destination.
  ClipRect bounds = clip.value_or(ClipRect{0, 0, destination.width - 1, destination.height - 1});
  bounds.left = std::max(bounds.left, 0);
  bounds.top = std::max(bounds.top, 0);
  bounds.right = std::min(bounds.right, destination.width - 1);
  bounds.bottom = std::min(bounds.bottom, destination.height - 1);
  // Has to run before the cell number is turned into a column.
  clampCell(source);
  Depth depth = drawableDepth(source);
  if (depth == Depth::Unsupported) return;

  const int cellWidth = cell_width(source);
  int64_t width = cellWidth;
  int64_t height = source.height;
  // Cells are slotWidth apart, but only cellWidth columns of each are drawn.
  int64_t column = static_cast<int64_t>(source.cell) * slotWidth(source);
  int64_t left = x, top = y, skippedRows = 0;
  // Cutting on the left also moves the source column: a cell 100 wide at x = -30 with bounds from
  // 0 keeps 70 columns, starting 30 into the cell.
  if (left < bounds.left) {
    width -= bounds.left - left;
    column += bounds.left - left;
    left = bounds.left;
  }
  // Uses the already trimmed left and width. At x = 600 with right = 639, a width of 100 becomes
  // 40.
  if (left + width - 1 > bounds.right) width = bounds.right - left + 1;
  if (top < bounds.top) {
    skippedRows = bounds.top - top;
    height -= skippedRows;
    top = bounds.top;
  }
  if (top + height - 1 > bounds.bottom) height = bounds.bottom - top + 1;
  if (width <= 0 || height <= 0) return;

  int alpha = effectiveAlpha(source);
  // The key comes from the ends of the whole image's top row, whichever cell is drawn, whereas
  // drawMapped takes it from the current cell.
  Key key = keyOf(source, depth, 0, source.width - 1);
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* sourceRow = source.rowFromTop(static_cast<int>(skippedRows + row));
    uint8_t* d = destination.rowFromTop(static_cast<int>(top + row)) + left * 3;
    if (depth == Depth::Truecolour)
      drawTruecolourRow(source, d, sourceRow + column * 3, static_cast<int>(width), alpha, key, cellWidth);
    else
      drawPalettedRow(source, d, sourceRow + column, static_cast<int>(width), alpha, key);
  }
}

void draw_rotated(Surface& source, Surface& destination, int cx, int cy, int sx, int sy, int angle) {
  // A zero scale has no inverse: nothing to draw.
  if (sx == 0 || sy == 0 || !source.hasImage()) return;
  // Negated because rows count downwards. At 90 degrees and full scale, u follows -dy and v
  // follows dx, so the cell's right edge ends up at the top.
  double radians = -(angle % 360) * std::numbers::pi / 180.0;
  // The mapping runs from destination to source, so scales are inverted: 200 percent gives steps
  // of 0.5. A negative scale mirrors the cell.
  double kx = sx == 100 ? 1.0 : 100.0 / sx;
  double ky = sy == 100 ? 1.0 : 100.0 / sy;
  InverseMapping mapping{std::cos(radians) * kx, std::sin(radians) * kx, -std::sin(radians) * ky,
                         std::cos(radians) * ky};
  double scaledWidth = static_cast<double>(cell_width(source)) * sx * 0.01;
  double scaledHeight = static_cast<double>(source.height) * sy * 0.01;
  // Half the diagonal is the farthest a corner can get at any angle; a scaled size of 300 × 400
  // gives 250.
  int64_t radius = static_cast<int64_t>(std::sqrt(scaledWidth * scaledWidth + scaledHeight * scaledHeight) * 0.5);
  drawMapped(source, destination, cx, cy, cx - radius, cy - radius, cx + radius, cy + radius, mapping);
}

void draw_matrix(Surface& source, Surface& destination, int cx, int cy, int a, int b, int c, int d) {
  if (!source.hasImage()) return;
  // The entries are thousandths, so their products are millionths; 1000, 0, 0, 1000 gives exactly
  // 1.
  double determinant = (static_cast<double>(a) * d - static_cast<double>(b) * c) * 1e-6;
  // A matrix that flattens the cell to almost nothing has no usable inverse. With a = d = 30 and b
  // = c = 0 the value is 0.0009, and nothing is drawn.
  if (std::fabs(determinant) < 0.001) return;
  // b and c keep their signs because the forward matrix already uses them negated.
  InverseMapping mapping{d / determinant * 0.001, b / determinant * 0.001, c / determinant * 0.001,
                         a / determinant * 0.001};
  int64_t cellWidth = cell_width(source), height = source.height;
  // Half the cell's extent after the transform, with 2 pixels added to make up for the truncating
  // divisions. With a = 2000, b = 0 and a width of 100 this is 102.
  int64_t halfWidth = std::llabs(a * cellWidth / 2000) + std::llabs(b * height / 2000) + 2;
  int64_t halfHeight = std::llabs(c * cellWidth / 2000) + std::llabs(d * height / 2000) + 2;
  drawMapped(source, destination, cx, cy, cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight, mapping);
}

void stretchCopy(const Surface& source, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                  Surface& destination, int x, int y, int width, int height) {
  if (!source.hasImage() || !isDrawableDestination(destination)) return;
  if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
  // Starts at the first row inside the destination, yet still counts from the rectangle's top, so
  // clipping does not shift the picture.
  for (int64_t row = std::max(0, -y); row < height && y + row < destination.height; ++row) {
    // Shrinking 100 rows to 50 makes row 10 read source row 20. The 64-bit row keeps the product
    // from overflowing.
    int64_t fromRow = sourceY + row * sourceHeight / height;
    // Positions outside the source leave the destination as it was.
    if (fromRow < 0 || fromRow >= source.height) continue;
    uint8_t* d = destination.rowFromTop(static_cast<int>(y + row));
    for (int64_t column = std::max(0, -x); column < width && x + column < destination.width; ++column) {
      int64_t fromColumn = sourceX + column * sourceWidth / width;
      if (fromColumn < 0 || fromColumn >= source.width) continue;
      pixelColour(source, static_cast<int>(fromColumn), static_cast<int>(fromRow), d + (x + column) * 3);
    }
  }
}

namespace {

// One row of colours of any depth, as pixelColour gives them: 24-bit rows are copied, paletted
// ones looked up, other depths black.
void copyRowToTruecolour(const Surface& source, const uint8_t* from, int fromX, int count, uint8_t* to) {
  if (source.bitsPerPixel == 24) {
    std::memcpy(to, from + static_cast<size_t>(fromX) * 3, static_cast<size_t>(count) * 3);
    return;
  }
  if (source.bitsPerPixel != 8) {
    std::memset(to, 0, static_cast<size_t>(count) * 3);
    return;
  }
  const uint8_t* palette = source.palette.data();
  // Bounded by both the stated size and the bytes present; indices beyond that come out black.
  // Short palettes thus work here, though drawableDepth refuses them.
  const int entries = std::min(source.palette_size, static_cast<int>(source.palette.size() / 4));
  for (int column = 0; column < count; ++column, to += 3) {
    const int index = from[fromX + column];
    if (index < entries) std::memcpy(to, palette + index * 4, 3);
    else std::memset(to, 0, 3);
  }
}

}  // namespace

void copyToTruecolour(const Surface& source, int sourceX, int sourceY, int width, int height, Surface& destination,
                        int x, int y) {
  if (!source.hasImage() || !destination.hasImage() || destination.bitsPerPixel != 24) return;
  // The columns and rows inside both images; everything else is left out.
  const int64_t firstColumn = std::max<int64_t>({0, -static_cast<int64_t>(sourceX), -static_cast<int64_t>(x)});
  const int64_t endColumn = std::min<int64_t>({width, static_cast<int64_t>(source.width) - sourceX,
                                               static_cast<int64_t>(destination.width) - x});
  const int64_t firstRow = std::max<int64_t>({0, -static_cast<int64_t>(sourceY), -static_cast<int64_t>(y)});
  const int64_t endRow = std::min<int64_t>({height, static_cast<int64_t>(source.height) - sourceY,
                                            static_cast<int64_t>(destination.height) - y});
  // Empty columns need this test because count becomes an unsigned size later; an empty row range
  // simply ends the loop.
  if (firstColumn >= endColumn) return;
  const int count = static_cast<int>(endColumn - firstColumn);
  for (int64_t row = firstRow; row < endRow; ++row) {
    const uint8_t* from = source.rowFromTop(static_cast<int>(sourceY + row));
    uint8_t* to = destination.rowFromTop(static_cast<int>(y + row)) + (x + firstColumn) * 3;
    copyRowToTruecolour(source, from, static_cast<int>(sourceX + firstColumn), count, to);
  }
}

void convert_to_truecolour(Surface& surface) {
  // A 24-bit image that carries a palette is still converted, as drawableDepth would not accept
  // it.
  if (!surface.hasImage() || (surface.bitsPerPixel == 24 && surface.palette_size == 0)) return;
  Surface converted = Surface::create24(surface.width, surface.height);
  copyToTruecolour(surface, 0, 0, surface.width, surface.height, converted, 0, 0);
  takeImage(surface, std::move(converted));
}

void fill(Surface& surface, uint8_t red, uint8_t green, uint8_t blue) {
  if (surface.bitsPerPixel != 24) return;
  // Black, white and greys are one byte throughout the row.
  if (red == green && green == blue) {
    // Covers only the width's own bytes in each row, not the whole buffer at once, so no
    // assumption is made about row order or padding.
    for (int y = 0; y < surface.height; ++y) std::memset(surface.rowFromTop(y), red, static_cast<size_t>(surface.width) * 3);
    return;
  }
  for (int y = 0; y < surface.height; ++y) {
    uint8_t* pixel = surface.rowFromTop(y);
    for (int x = 0; x < surface.width; ++x, pixel += 3) {
      pixel[0] = blue;
      pixel[1] = green;
      pixel[2] = red;
    }
  }
}

}  // namespace torvane::graphics
