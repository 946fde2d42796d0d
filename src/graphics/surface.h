#pragma once
// One image in the layout plug-ins and save screenshots see: rows bottom-up, each row padded to
// a multiple of 4 bytes; engine-created surfaces are 24-bit BGR, loaded BMP files are 24-bit or
// 8-bit paletted. Besides the pixels a Surface carries what its image tag said: how it is made
// transparent, its whole-image alpha, and its animation cells.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace torvane::graphics {

// Values of `trans_mode`.
enum TransparencyMode : int {
  kTopLeftKey = 0,   // :l
  kAlphaMask = 1,    // :a  colour in the left half of each cell slot, mask in the right half
  kExplicitKey = 2,  // :#rrggbb or :!n
  kCopy = 3,         // :c  no transparency
  kTopRightKey = 4,  // :r
};

// `anim_mode` values and the `cell_wait` that never advances.
enum AnimationMode : int { kLoop = 0, kStopAtLast = 1, kPingPong = 2, kNoAnimation = 3 };
inline constexpr int kNeverAdvance = 0xFFFFFF;

// Images larger than this are refused: no game screen comes near it, and it keeps a damaged
// header from asking for gigabytes.
inline constexpr int kMaxImageDimension = 16384;
inline constexpr size_t kMaxImageBytes = size_t{256} << 20;

struct Surface {
  std::string spec;  // the image specification last loaded; the load cache key
  uint32_t anim_clock = 0;
  int anim_step = 1;
  int key_red = 0;
  int key_green = 0;
  int key_blue = 0;
  int key_index = 0;
  std::array<uint8_t, 14> file_header{};  // kept as read
  std::array<uint8_t, 40> info_header{};  // BMP information header layout
  std::vector<uint8_t> palette;           // `palette_size` entries of blue, green, red, 0
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;
  int stride = 0;  // bytes per row, a multiple of 4
  uint32_t image_size = 0;
  int palette_size = 0;
  std::vector<uint8_t> pixels;
  int is_text = 0;
  int trans_mode = kCopy;
  int alpha = -1;  // -1: drawn opaque
  int cell = 0;
  int cell_count = 1;
  int cell_wait = 0;  // -1: per-cell waits in `cell_waits`
  std::vector<int> cell_waits;
  int anim_mode = kLoop;

  bool hasImage() const { return !pixels.empty(); }

  static int strideFor(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }
  // A black 24-bit surface of exactly that size (no cap; see create_blank).
  static Surface create24(int width, int height);
  // Row y counted from the top of the image, as script coordinates are.
  uint8_t* rowFromTop(int y) { return pixels.data() + static_cast<size_t>(height - 1 - y) * stride; }
  const uint8_t* rowFromTop(int y) const { return pixels.data() + static_cast<size_t>(height - 1 - y) * stride; }
};

// Byte offset of image row y (0 = top) from the start of the pixels.
inline size_t row_offset(const Surface& surface, int y) {
  return static_cast<size_t>(surface.stride) * (surface.height - y - 1);
}
// Width of one cell slot, and of the drawn part of it (half the slot for alpha-mask images).
inline int slotWidth(const Surface& surface) {
  return surface.cell_count > 0 ? surface.width / surface.cell_count : surface.width;
}
inline int cell_width(const Surface& surface) {
  return surface.trans_mode == kAlphaMask ? slotWidth(surface) / 2 : slotWidth(surface);
}

// Palette entries of a bit depth: 2, 16 or 256 for 1, 4 and 8 bits, none above.
int paletteSizeFor(int bitsPerPixel);

// Blue, green, red of pixel (x, y) (0 = top) of a 24-bit or 8-bit paletted image (black for
// other depths).
void pixelColour(const Surface& surface, int x, int y, uint8_t* bgr);

// Moves the image (size, depth, headers, palette, pixels) of `image` into `surface`, whose tag,
// key and animation fields stay.
void takeImage(Surface& surface, Surface&& image);

// Frees the image; the tag fields stay.
void release(Surface& surface);
// `release`, then the defaults of a new Surface except the key colour and key index.
void reset(Surface& surface);
// A new all-black image of that size and depth (a 24-bit one has no palette). Sizes outside
// 1 … kMaxImageDimension leave the Surface without an image.
void create_blank(Surface& surface, int width, int height, int bitsPerPixel);

// Reads a BMP image (1, 4, 8, 16, 24 or 32 bits, bottom-up or top-down, bit fields, run-length)
// into the Surface, which is released first, in the two depths drawing knows: 1- and 4-bit and
// run-length images become 8-bit paletted with the same palette and indices, 16- and 32-bit
// images 24-bit colour through their masks. An empty result is success; otherwise it says what
// is wrong with the file and the Surface holds no image.
std::string load_bmp_memory(Surface& surface, std::span<const uint8_t> bytes);
// The same from a file; a missing file is no error and leaves no image, a file that exists but
// cannot be read gives the reason.
std::string load_bmp_file(Surface& surface, const std::filesystem::path& path);

}  // namespace torvane::graphics
