#include "graphics/png_reader.h"

#include "graphics/surface.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace torvane::graphics {
namespace {

// Everything the libpng calls touch lives here, outside the frame that calls setjmp, so a
// longjmp out of libpng leaves nothing half-made behind it.
struct PngRead {
  std::span<const uint8_t> bytes;
  size_t position = 0;
  std::string error;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<uint8_t> bgra;  // top row first, 4 bytes a pixel
  std::vector<png_bytep> rows;
  bool transparent = false;
  uint32_t width = 0;
  uint32_t height = 0;
};

void readBytes(png_structp png, png_bytep target, png_size_t count) {
  auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
  if (count > read->bytes.size() - read->position) png_error(png, "the file ends inside a chunk");
  std::memcpy(target, read->bytes.data() + read->position, count);
  read->position += count;
}

[[noreturn]] void onError(png_structp png, png_const_charp message) {
  static_cast<PngRead*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

// Warnings are about ancillary chunks the picture does not need (a known odd sRGB profile, a
// text chunk with a bad keyword); they are not worth a line each.
void onWarning(png_structp, png_const_charp) {}

uint32_t big32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]);
}

// Sets up the transformations to 8-bit blue, green, red, alpha and reads the rows. Only
// `read` changes, so the longjmp back to here is safe.
bool readImage(PngRead& read) {
  if (setjmp(png_jmpbuf(read.png))) return false;
  png_set_read_fn(read.png, &read, readBytes);
  png_read_info(read.png, read.info);
  read.width = png_get_image_width(read.png, read.info);
  read.height = png_get_image_height(read.png, read.info);
  const int colourType = png_get_color_type(read.png, read.info);
  read.transparent = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(read.png, read.info, PNG_INFO_tRNS);
  // Palette to RGB, grey below 8 bits to 8, tRNS to alpha; the transparent colour is matched
  // before 16-bit samples lose their low byte.
  png_set_expand(read.png);
  png_set_strip_16(read.png);
  png_set_gray_to_rgb(read.png);
  png_set_add_alpha(read.png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(read.png);
  png_set_interlace_handling(read.png);
  png_read_update_info(read.png, read.info);
  if (png_get_rowbytes(read.png, read.info) != static_cast<size_t>(read.width) * 4)
    png_error(read.png, "unexpected row layout");
  read.bgra.resize(static_cast<size_t>(read.width) * read.height * 4);
  read.rows.resize(read.height);
  for (uint32_t y = 0; y < read.height; ++y) read.rows[y] = read.bgra.data() + static_cast<size_t>(y) * read.width * 4;
  png_read_image(read.png, read.rows.data());
  return true;
}

void fillPicture(const PngRead& read, platform::DecodedPicture& picture) {
  const int width = static_cast<int>(read.width), height = static_cast<int>(read.height);
  const int stride = Surface::strideFor(width, 24);
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<size_t>(stride) * height, 0);
  picture.alpha.assign(read.transparent ? static_cast<size_t>(width) * height : 0, 0);
  picture.damage.clear();
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = read.rows[y];
    const size_t targetRow = static_cast<size_t>(height - 1 - y);
    uint8_t* to = picture.pixels.data() + targetRow * stride;
    for (int x = 0; x < width; ++x, from += 4, to += 3) {
      std::memcpy(to, from, 3);
      if (read.transparent) picture.alpha[targetRow * width + x] = from[3];
    }
  }
}

}  // namespace

bool decodePng(std::span<const uint8_t> bytes, int maxDimension, platform::DecodedPicture& picture,
               std::string& error) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
    // The first chunk still where it belongs tells a damaged signature from another format.
    error = bytes.size() >= 16 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0
                ? "damaged PNG: the signature is wrong (line ends converted, or a byte changed)"
                : "not a PNG file";
    return false;
  }
  // The size the header declares, before anything is allocated for it.
  const uint32_t width = big32(bytes, 16), height = big32(bytes, 20);
  if (width > static_cast<uint32_t>(maxDimension) || height > static_cast<uint32_t>(maxDimension)) {
    error = "picture size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
    return false;
  }
  PngRead read;
  read.bytes = bytes;
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, onError, onWarning);
  if (read.png) read.info = png_create_info_struct(read.png);
  if (!read.info) {
    png_destroy_read_struct(&read.png, nullptr, nullptr);
    error = "out of memory for a PNG";
    return false;
  }
  png_set_user_limits(read.png, static_cast<uint32_t>(maxDimension), static_cast<uint32_t>(maxDimension));
  const bool decoded = readImage(read);
  png_destroy_read_struct(&read.png, &read.info, nullptr);
  if (!decoded) {
    error = "damaged PNG: " + read.error;
    return false;
  }
  fillPicture(read, picture);
  return true;
}

}  // namespace torvane::graphics
