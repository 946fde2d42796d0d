#include "graphics/surface.h"

#include "base/byte_reader.h"
#include "base/file_bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace torvane::graphics {
namespace {

constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitFields = 3;
constexpr uint32_t kCompressionAlphaBitFields = 6;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;

void putU16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void putU32(uint8_t* at, uint32_t value) {
  putU16(at, value);
  putU16(at + 2, value >> 16);
}

// Sets the size fields and allocates black pixels; false when the size is out of range.
bool allocateImage(Surface& surface, int width, int height, int bitsPerPixel) {
  if (width < 1 || height < 1 || width > kMaxImageDimension || height > kMaxImageDimension) return false;
  int stride = Surface::strideFor(width, bitsPerPixel);
  size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  if (bytes > kMaxImageBytes) return false;
  surface.width = width;
  surface.height = height;
  surface.bitsPerPixel = bitsPerPixel;
  surface.stride = stride;
  surface.image_size = static_cast<uint32_t>(bytes);
  surface.palette_size = paletteSizeFor(bitsPerPixel);
  surface.palette.assign(static_cast<size_t>(surface.palette_size) * 4, 0);
  surface.pixels.assign(bytes, 0);
  return true;
}

void writeInfoHeader(Surface& surface, uint32_t compression) {
  uint8_t* header = surface.info_header.data();
  surface.info_header.fill(0);
  putU32(header, kInfoHeaderSize);
  putU32(header + 4, static_cast<uint32_t>(surface.width));
  putU32(header + 8, static_cast<uint32_t>(surface.height));
  putU16(header + 12, 1);
  putU16(header + 14, static_cast<uint32_t>(surface.bitsPerPixel));
  putU32(header + 16, compression);
  putU32(header + 20, surface.image_size);
}

struct BmpHeader {
  uint32_t headerSize = 0;
  int64_t width = 0;
  int64_t height = 0;
  int bitsPerPixel = 0;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  std::array<uint8_t, 40> infoBytes{};
  std::array<uint32_t, 3> masks{};  // red, green, blue of a 16- or 32-bit image
};

bool isBitFields(uint32_t compression) {
  return compression == kCompressionBitFields || compression == kCompressionAlphaBitFields;
}

// Colour masks: those the file gives for bit fields (inside a longer header, or straight after
// a 40-byte one), otherwise 5-5-5 for 16 bits and 8-8-8 for 32.
void readMasks(base::ByteReader& reader, BmpHeader& header) {
  if (header.bitsPerPixel == 16) header.masks = {0x7C00, 0x03E0, 0x001F};
  if (header.bitsPerPixel == 32) header.masks = {0xFF0000, 0x00FF00, 0x0000FF};
  const bool highColour = header.bitsPerPixel == 16 || header.bitsPerPixel == 32;
  if (!highColour || !isBitFields(header.compression) || header.headerSize == kCoreHeaderSize) return;
  reader.seek(14 + kInfoHeaderSize);
  for (uint32_t& mask : header.masks) mask = reader.u32le();
}

std::string readHeader(base::ByteReader& reader, BmpHeader& header) {
  header.headerSize = reader.u32le();
  if (header.headerSize == kCoreHeaderSize) {
    header.width = reader.u16le();
    header.height = reader.u16le();
    reader.u16le();  // planes
    header.bitsPerPixel = reader.u16le();
  } else if (header.headerSize >= kInfoHeaderSize) {
    reader.seek(14);
    auto bytes = reader.bytes(kInfoHeaderSize);
    if (bytes.empty()) return "the BMP header is cut short";
    std::copy(bytes.begin(), bytes.end(), header.infoBytes.begin());
    base::ByteReader fields(bytes);
    fields.skip(4);
    header.width = fields.i32le();
    header.height = fields.i32le();
    fields.u16le();  // planes
    header.bitsPerPixel = fields.u16le();
    header.compression = fields.u32le();
    fields.skip(12);  // image size and resolutions
    header.coloursUsed = fields.u32le();
  } else {
    return "unknown BMP header size " + std::to_string(header.headerSize);
  }
  if (reader.overrun()) return "the BMP header is cut short";
  switch (header.bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return "unsupported BMP bit depth " + std::to_string(header.bitsPerPixel);
  }
  if (header.width < 1 || header.height == 0 || header.width > kMaxImageDimension ||
      header.height > kMaxImageDimension || header.height < -kMaxImageDimension)
    return "BMP size " + std::to_string(header.width) + "x" + std::to_string(header.height) + " is out of range";
  const uint32_t compression = header.compression;
  const bool known = compression == kCompressionNone || isBitFields(compression) ||
                     compression == kCompressionRle8 || compression == kCompressionRle4;
  if (!known) return "unsupported BMP compression " + std::to_string(compression);
  if ((compression == kCompressionRle8 && header.bitsPerPixel != 8) ||
      (compression == kCompressionRle4 && header.bitsPerPixel != 4))
    return "BMP compression " + std::to_string(compression) + " does not fit " +
           std::to_string(header.bitsPerPixel) + " bits a pixel";
  readMasks(reader, header);
  if (reader.overrun()) return "the BMP colour masks are cut short";
  return {};
}

// Drawing knows 24-bit and 8-bit paletted sources, so the reader hands over only those: fewer
// bits become palette indices of 8 bits, more bits 24-bit colour.
int drawnDepth(int bitsPerPixel) { return bitsPerPixel <= 8 ? 8 : 24; }

// One channel through its mask, scaled to 0-255 (rounded down, as x * 255 / max).
uint8_t maskedChannel(uint32_t value, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const uint64_t maximum = mask >> shift;
  return static_cast<uint8_t>(((value & mask) >> shift) * uint64_t{255} / maximum);
}

// One stored row of `width` pixels (fewer when the row is cut short) into a row of the drawn depth.
void convertRow(const BmpHeader& header, std::span<const uint8_t> source, int width, uint8_t* target) {
  const int bits = header.bitsPerPixel;
  if (bits == 8 || bits == 24) {
    std::memcpy(target, source.data(), std::min<size_t>(source.size(), static_cast<size_t>(width) * bits / 8));
    return;
  }
  const int pixels = static_cast<int>(std::min<uint64_t>(width, source.size() * 8 / bits));
  for (int x = 0; x < pixels; ++x) {
    if (bits == 1) {
      target[x] = source[x / 8] >> (7 - x % 8) & 1;
    } else if (bits == 4) {
      target[x] = source[x / 2] >> (x % 2 ? 0 : 4) & 0xF;
    } else {
      const uint8_t* at = source.data() + static_cast<size_t>(x) * (bits / 8);
      uint32_t value = at[0] | at[1] << 8;
      if (bits == 32) value |= static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
      target[x * 3] = maskedChannel(value, header.masks[2]);
      target[x * 3 + 1] = maskedChannel(value, header.masks[1]);
      target[x * 3 + 2] = maskedChannel(value, header.masks[0]);
    }
  }
}

// Row `fileRow` in the order the file stores rows, as a row of the image in memory (bottom-up).
uint8_t* storedRow(Surface& image, int fileRow, bool topDown) {
  const int memoryRow = topDown ? image.height - 1 - fileRow : fileRow;
  return image.pixels.data() + static_cast<size_t>(memoryRow) * image.stride;
}

// Run-length pixels (8 or 4 bits a pixel) into the 8-bit rows of `image`: runs, literal runs
// padded to two bytes, and the end-of-line, end-of-bitmap and move codes. Whatever falls
// outside the image is dropped; pixels no code reaches keep index 0; the data may end anywhere.
void decodeRunLength(std::span<const uint8_t> data, int bitsPerPixel, Surface& image, bool topDown) {
  base::ByteReader reader(data);
  int x = 0, y = 0;
  auto put = [&](uint8_t index) {
    if (x < image.width) storedRow(image, y, topDown)[x++] = index;
  };
  auto nibble = [&](uint8_t pair, int i) { return static_cast<uint8_t>(i % 2 ? pair & 0xF : pair >> 4); };
  while (y < image.height) {
    const uint8_t count = reader.u8(), value = reader.u8();
    if (reader.overrun()) return;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(bitsPerPixel == 8 ? value : nibble(value, i));
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // move right and on by whole rows
      const uint8_t right = reader.u8(), up = reader.u8();
      x = std::min(x + right, image.width);
      y += up;
    } else {  // `value` pixels as they are
      const size_t length = bitsPerPixel == 8 ? value : (value + 1u) / 2;
      auto literal = reader.bytes(length);
      if (literal.empty()) return;
      if (length % 2) reader.u8();
      for (int i = 0; i < value; ++i) put(bitsPerPixel == 8 ? literal[i] : nibble(literal[i / 2], i));
    }
  }
}

}  // namespace

Surface Surface::create24(int width, int height) {
  // Decoders with their own size limits (SPB) rely on getting exactly the size they ask for,
  // without the cap of create_blank; a zero width gives a Surface without pixels.
  Surface surface;
  surface.width = width;
  surface.height = height;
  surface.stride = strideFor(width, 24);
  size_t bytes = static_cast<size_t>(surface.stride) * static_cast<size_t>(height);
  surface.image_size = static_cast<uint32_t>(bytes);
  surface.pixels.assign(bytes, 0);
  writeInfoHeader(surface, kCompressionNone);
  return surface;
}

int paletteSizeFor(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

void takeImage(Surface& surface, Surface&& image) {
  surface.file_header = image.file_header;
  surface.info_header = image.info_header;
  surface.width = image.width;
  surface.height = image.height;
  surface.bitsPerPixel = image.bitsPerPixel;
  surface.stride = image.stride;
  surface.image_size = image.image_size;
  surface.palette_size = image.palette_size;
  surface.palette = std::move(image.palette);
  surface.pixels = std::move(image.pixels);
}

void release(Surface& surface) {
  // A Surface without an image is left as it is, so a loader may release before it fills the
  // Surface without losing the specification it was given.
  if (!surface.hasImage()) return;
  surface.pixels = {};
  surface.palette = {};
  surface.is_text = 0;
  surface.spec.clear();
}

void reset(Surface& surface) {
  release(surface);
  Surface defaults;
  surface.anim_step = defaults.anim_step;
  surface.cell_count = defaults.cell_count;
  surface.is_text = defaults.is_text;
  surface.anim_clock = defaults.anim_clock;
  surface.alpha = defaults.alpha;
  surface.trans_mode = defaults.trans_mode;
  surface.cell = defaults.cell;
  surface.cell_wait = defaults.cell_wait;
  surface.anim_mode = defaults.anim_mode;
  surface.cell_waits = {};
}

void create_blank(Surface& surface, int width, int height, int bitsPerPixel) {
  release(surface);
  if (!allocateImage(surface, width, height, bitsPerPixel)) return;
  surface.file_header.fill(0);
  writeInfoHeader(surface, kCompressionNone);
}

std::string load_bmp_memory(Surface& surface, std::span<const uint8_t> bytes) {
  release(surface);
  base::ByteReader reader(bytes);
  auto fileHeader = reader.bytes(14);
  if (fileHeader.empty()) return "the file is too short for a BMP";
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') return "not a BMP file";
  uint32_t pixelOffset = static_cast<uint32_t>(fileHeader[10] | fileHeader[11] << 8 | fileHeader[12] << 16) |
                         static_cast<uint32_t>(fileHeader[13]) << 24;
  BmpHeader header;
  if (std::string error = readHeader(reader, header); !error.empty()) return error;

  bool topDown = header.height < 0;
  int width = static_cast<int>(header.width);
  int height = static_cast<int>(topDown ? -header.height : header.height);
  const int stride = Surface::strideFor(width, header.bitsPerPixel);
  const size_t imageBytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  if (imageBytes > kMaxImageBytes ||
      static_cast<size_t>(Surface::strideFor(width, drawnDepth(header.bitsPerPixel))) * height > kMaxImageBytes)
    return "BMP size " + std::to_string(width) + "x" + std::to_string(height) + " is too large";
  const bool runLength = header.compression == kCompressionRle8 || header.compression == kCompressionRle4;
  const int paletteSize = paletteSizeFor(header.bitsPerPixel);

  // Colour masks of a bit-field image sit between a 40-byte header and the palette.
  size_t masks = 0;
  if (header.headerSize == kInfoHeaderSize && header.compression == kCompressionBitFields) masks = 12;
  if (header.headerSize == kInfoHeaderSize && header.compression == kCompressionAlphaBitFields) masks = 16;
  size_t entrySize = header.headerSize == kCoreHeaderSize ? 3 : 4;
  // A colour count beyond the depth's palette is read past, not into, the palette; images above
  // 8 bits may carry such a table too, which drawing never uses.
  uint64_t entriesInFile = header.coloursUsed ? header.coloursUsed : static_cast<uint64_t>(paletteSize);
  uint64_t paletteStart = 14 + static_cast<uint64_t>(header.headerSize) + masks;
  uint64_t pixelStart = paletteStart + entriesInFile * entrySize;
  if (pixelStart > bytes.size()) return "the BMP palette runs past the end of the file";
  // The pixel offset of the file header wins where it is plausible; files that leave it 0 or
  // wrong have their pixels straight after the palette.
  const bool offsetInFile = pixelOffset >= paletteStart - masks && pixelOffset < bytes.size();
  if (runLength && offsetInFile) pixelStart = pixelOffset;
  size_t available = 0;
  if (!runLength) {
    if (offsetInFile && bytes.size() - pixelOffset >= imageBytes) pixelStart = pixelOffset;
    available = bytes.size() - static_cast<size_t>(pixelStart);
    // Some writers leave out the padding of the last row; anything shorter is a damaged file.
    size_t lastRowPadding = static_cast<size_t>(stride) - (static_cast<size_t>(header.bitsPerPixel) * width + 7) / 8;
    if (available + lastRowPadding < imageBytes) return "the BMP pixel data ends early";
  }

  Surface image;
  allocateImage(image, width, height, drawnDepth(header.bitsPerPixel));
  reader.seek(static_cast<size_t>(paletteStart));
  uint64_t entriesKept = std::min<uint64_t>(entriesInFile, static_cast<uint64_t>(paletteSize));
  for (uint64_t entry = 0; entry < entriesKept; ++entry) {
    auto colour = reader.bytes(entrySize);
    std::copy(colour.begin(), colour.begin() + 3, image.palette.begin() + static_cast<ptrdiff_t>(entry * 4));
  }
  const auto pixelData = bytes.subspan(static_cast<size_t>(pixelStart));
  if (runLength) {
    decodeRunLength(pixelData, header.bitsPerPixel, image, topDown);
  } else {
    for (int row = 0; row < height; ++row) {
      size_t from = static_cast<size_t>(row) * stride;
      if (from >= available) break;
      convertRow(header, pixelData.subspan(from, std::min<size_t>(stride, available - from)), width,
                 storedRow(image, row, topDown));
    }
  }

  std::copy(fileHeader.begin(), fileHeader.end(), image.file_header.begin());
  if (header.headerSize == kCoreHeaderSize) {
    writeInfoHeader(image, kCompressionNone);
  } else {
    // The header describes the pixels as kept; a converted image says how many of its palette
    // entries came from the file.
    image.info_header = header.infoBytes;
    putU32(image.info_header.data(), kInfoHeaderSize);
    putU32(image.info_header.data() + 8, static_cast<uint32_t>(height));
    putU32(image.info_header.data() + 16, kCompressionNone);
    putU32(image.info_header.data() + 20, image.image_size);
    if (image.bitsPerPixel != header.bitsPerPixel) {
      putU16(image.info_header.data() + 14, static_cast<uint32_t>(image.bitsPerPixel));
      putU32(image.info_header.data() + 32, image.palette_size ? static_cast<uint32_t>(entriesKept) : 0);
    }
  }
  takeImage(surface, std::move(image));
  return {};
}

void pixelColour(const Surface& surface, int x, int y, uint8_t* bgr) {
  const uint8_t* row = surface.rowFromTop(y);
  if (surface.bitsPerPixel == 24) {
    std::memcpy(bgr, row + x * 3, 3);
  } else if (surface.bitsPerPixel == 8 && row[x] < surface.palette_size) {
    std::memcpy(bgr, surface.palette.data() + row[x] * 4, 3);
  } else {
    std::memset(bgr, 0, 3);
  }
}

std::string load_bmp_file(Surface& surface, const std::filesystem::path& path) {
  release(surface);
  std::string failure;
  std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(path, &failure);
  std::error_code error;
  if (!bytes) return std::filesystem::exists(path, error) ? failure : std::string();
  return load_bmp_memory(surface, *bytes);
}

}  // namespace torvane::graphics
