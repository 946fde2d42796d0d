/*
 * Turns the bytes of a BMP, ICO or CUR file into one RGBA pointer image with its hot spot. The
 * first two words of the file pick the route, and both routes end in the same bitmap decoder. That
 * decoder works from the reader's current position, so header, palette, colour rows and mask have
 * to be read in this order. A damaged or unsupported file raises Failure at the step that notices
 * it, and decodeCursorFile turns this into the reason text of its result.
 */
#include "host/cursor_file.h"

#include "base/byte_reader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace torvane::host {
namespace {

constexpr int kPreferredSize = 32;  // the size of the system's own pointers

// `alpha` is filled from 32-bit pixels only; palette colours and the other depths leave it 0.
struct Rgb {
  uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

struct Failure {
  std::string reason;
};

// A device-independent bitmap: header, palette, colour rows and, in cursor and icon files,
// a 1-bit transparency mask after them.
class DibDecoder {
 public:
  // An icon image states its height doubled and has a mask after the colours; a bitmap file has no
  // mask but may store its top row first.
  enum class Kind { IconImage, BitmapFile };

  // Keeps a reference to the reader, which must outlive the decoder and stand at the start of the
  // bitmap header.
  DibDecoder(base::ByteReader& reader, Kind kind) : reader_(reader), kind_(kind) {}

  // `pixelOffset` is where the colour rows start in a bitmap file (0: right after the palette).
  CursorImage decode(size_t pixelOffset) {
    readHeader();
    readPalette();
    // The offset counts from the start of the file, so any gap or unused palette before the pixels
    // is passed over.
    if (pixelOffset) reader_.seek(pixelOffset);
    CursorImage image;
    image.width = width_;
    image.height = height_;
    // readHeader has limited both sides, so this is at most 256 * 256 * 4 = 262144 bytes.
    image.rgba.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    std::vector<Rgb> colours = readColourRows();
    // The mask is read even when alpha later decides, so an icon image cut off inside its mask is
    // refused. A bitmap file gets an all-false mask and comes out opaque.
    std::vector<bool> transparent = kind_ == Kind::IconImage ? readMask() : std::vector<bool>(colours.size(), false);
    // A 32-bit image whose alpha bytes are all 0 counts as having no alpha; otherwise the whole
    // pointer would be invisible. The mask then decides.
    bool hasAlpha = bitsPerPixel_ == 32 && std::any_of(colours.begin(), colours.end(), [](Rgb c) { return c.alpha; });
    for (size_t i = 0; i < colours.size(); ++i) {
      Rgb colour = colours[i];
      uint8_t* out = &image.rgba[i * 4];
      if (hasAlpha) {
        out[3] = colour.alpha;
      } else if (transparent[i]) {
        // A masked pixel with colour inverts the screen below it, which a colour pointer cannot
        // do; black keeps such outlines visible on light backgrounds.
        bool inverts = colour.red || colour.green || colour.blue;
        // A masked white pixel becomes opaque black, a masked black one becomes 0, 0, 0, 0.
        colour = {};
        out[3] = inverts ? 255 : 0;
      } else {
        out[3] = 255;
      }
      out[0] = colour.red;
      out[1] = colour.green;
      out[2] = colour.blue;
    }
    return image;
  }

 private:
  void fail(const std::string& reason) { throw Failure{reason}; }

  void readHeader() {
    size_t start = reader_.position();
    uint32_t headerSize = reader_.u32le();
    // The 4 puts back the size field just read, which headerSize includes: a 40-byte header with
    // nothing after it has 36 bytes remaining and passes.
    if (headerSize < 40 || headerSize > reader_.remaining() + 4) fail("bad bitmap header");
    int32_t width = reader_.i32le();
    int32_t height = reader_.i32le();
    reader_.u16le();  // planes
    bitsPerPixel_ = reader_.u16le();
    uint32_t compression = reader_.u32le();
    reader_.skip(12);  // image size and resolution
    paletteSize_ = reader_.u32le();
    // Only 36 bytes have been read so far; going by the stated size skips the rest of a 40-byte or
    // longer header and lands on the palette.
    reader_.seek(start + headerSize);
    if (kind_ == Kind::IconImage) {
      // A 32 by 32 icon image states a height of 64, so an odd height cannot be split into colours
      // and mask.
      if (height <= 0 || height % 2) fail("bad icon image height");
      height /= 2;  // colour rows and mask rows
    } else if (height < 0) {
      // This value has no positive counterpart in 32 bits, so negating it would overflow.
      if (height == INT32_MIN) fail("bad bitmap height");
      height = -height;
      topDown_ = true;
    }
    // Checked before anything is allocated from these sizes.
    if (width <= 0 || height <= 0 || width > kMaxCursorSize || height > kMaxCursorSize)
      fail("a pointer image is 1 to " + std::to_string(kMaxCursorSize) + " pixels wide and high");
    width_ = width;
    height_ = height;
    if (compression != 0) fail("compressed bitmaps are not supported");
    static constexpr std::array<int, 6> kDepths = {1, 4, 8, 16, 24, 32};
    if (std::find(kDepths.begin(), kDepths.end(), bitsPerPixel_) == kDepths.end())
      fail("unsupported colour depth " + std::to_string(bitsPerPixel_));
  }

  void readPalette() {
    if (bitsPerPixel_ > 8) return;
    // A count of 0 stands for the full palette of the depth, for example 16 colours at 4 bits.
    uint32_t count = paletteSize_ ? paletteSize_ : 1u << bitsPerPixel_;
    if (count > 256) fail("bad palette size");
    palette_.resize(count);
    for (Rgb& entry : palette_) {
      // Entries are stored blue, green, red and one unused byte.
      entry.blue = reader_.u8();
      entry.green = reader_.u8();
      entry.red = reader_.u8();
      reader_.u8();
    }
  }

  // Colours in top-row-first order.
  std::vector<Rgb> readColourRows() {
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32
    // * 4 = 16 bytes.
    size_t rowBytes = (static_cast<size_t>(width_) * bitsPerPixel_ + 31) / 32 * 4;
    std::vector<Rgb> colours(static_cast<size_t>(width_) * height_);
    for (int row = 0; row < height_; ++row) {
      std::span<const uint8_t> bytes = reader_.bytes(rowBytes);
      // A row is at least 4 bytes long, so an empty span can only mean that the data ran out.
      if (bytes.empty()) fail("the file ends inside the image");
      // Rows normally run from the bottom up: at height 32 the first row in the file is row 31 of
      // the image.
      int top = topDown_ ? row : height_ - 1 - row;
      for (int x = 0; x < width_; ++x) colours[static_cast<size_t>(top) * width_ + x] = pixelAt(bytes, x);
    }
    return colours;
  }

  Rgb pixelAt(std::span<const uint8_t> row, int x) {
    switch (bitsPerPixel_) {
      // The leftmost pixel is the highest bit: x = 9 reads bit 6 of the second byte.
      case 1: return paletteEntry(row[x / 8] >> (7 - x % 8) & 1);
      case 4: return paletteEntry(row[x / 2] >> (x % 2 ? 0 : 4) & 0xF);
      case 8: return paletteEntry(row[x]);
      case 16: {
        unsigned value = row[x * 2] | row[x * 2 + 1] << 8;  // 5 bits each of red, green, blue
        // Repeating the top bits at the bottom spreads 0 to 31 over the full range: 31 gives 248 |
        // 7 = 255.
        auto expand = [](unsigned five) { return static_cast<uint8_t>(five << 3 | five >> 2); };
        return {expand(value >> 10 & 31), expand(value >> 5 & 31), expand(value & 31), 0};
      }
      case 24: return {row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 0};
      default: return {row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]};
    }
  }

  Rgb paletteEntry(unsigned index) {
    // A palette may be shorter than the depth allows: with 10 colours at 4 bits, index 12 is
    // refused.
    if (index >= palette_.size()) fail("a pixel names a colour beyond the palette");
    return palette_[index];
  }

  // Must follow readColourRows, as the mask starts where the colours end. A set bit means
  // transparent; rows run bottom up and are padded to 4 bytes.
  std::vector<bool> readMask() {
    size_t rowBytes = (static_cast<size_t>(width_) + 31) / 32 * 4;
    std::vector<bool> transparent(static_cast<size_t>(width_) * height_);
    for (int row = 0; row < height_; ++row) {
      std::span<const uint8_t> bytes = reader_.bytes(rowBytes);
      if (bytes.empty()) fail("the file ends inside the transparency mask");
      int top = height_ - 1 - row;
      for (int x = 0; x < width_; ++x)
        transparent[static_cast<size_t>(top) * width_ + x] = (bytes[x / 8] >> (7 - x % 8) & 1) != 0;
    }
    return transparent;
  }

  base::ByteReader& reader_;
  Kind kind_;
  int width_ = 0;
  int height_ = 0;
  int bitsPerPixel_ = 0;
  uint32_t paletteSize_ = 0;
  bool topDown_ = false;
  std::vector<Rgb> palette_;
};

struct DirectoryEntry {
  int width = 0;
  int hotX = 0;
  int hotY = 0;
  uint32_t size = 0;
  uint32_t offset = 0;
};

CursorImage decodeIconFile(std::span<const uint8_t> bytes, base::ByteReader& reader, bool isCursor) {
  uint16_t count = reader.u16le();
  if (count == 0) throw Failure{"the file holds no image"};
  std::optional<DirectoryEntry> chosen;
  for (int i = 0; i < count; ++i) {
    DirectoryEntry entry;
    uint8_t width = reader.u8();
    // One byte cannot hold 256, so the directory writes it as 0.
    entry.width = width ? width : 256;
    reader.skip(3);  // height, colour count, reserved
    // These two fields are a hot spot in cursor files only; for icons they are read to keep the
    // position and then ignored.
    entry.hotX = reader.u16le();
    entry.hotY = reader.u16le();
    entry.size = reader.u32le();
    entry.offset = reader.u32le();
    if (reader.overrun()) throw Failure{"the file ends inside its directory"};
    // The strict comparison keeps the earlier of two equally near widths: of 16 and 48, both 16
    // away from 32, the first listed wins.
    if (!chosen || std::abs(entry.width - kPreferredSize) < std::abs(chosen->width - kPreferredSize)) chosen = entry;
  }
  // Subtracting after the offset check avoids adding two 32-bit values from the file, whose sum
  // could wrap round.
  if (chosen->offset > bytes.size() || chosen->size > bytes.size() - chosen->offset)
    throw Failure{"an image lies outside the file"};
  std::span<const uint8_t> data = bytes.subspan(chosen->offset, chosen->size);
  static constexpr std::array<uint8_t, 4> kPngSignature = {0x89, 'P', 'N', 'G'};
  if (data.size() >= 4 && std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin()))
    throw Failure{"PNG images inside icon files are not supported"};
  // A reader of its own over the image's bytes keeps the decoder from running on into a
  // neighbouring image.
  base::ByteReader imageReader(data);
  CursorImage image = DibDecoder(imageReader, DibDecoder::Kind::IconImage).decode(0);
  if (isCursor) {
    // Keeps the hot spot inside the image: 40 in a 32-pixel-wide image becomes 31.
    image.hotX = std::min(chosen->hotX, image.width - 1);
    image.hotY = std::min(chosen->hotY, image.height - 1);
  } else {
    // An icon used as a pointer points with its centre.
    image.hotX = image.width / 2;
    image.hotY = image.height / 2;
  }
  return image;
}

// Expects the reader at byte 2, after the signature: skipping 8 leads to the pixel offset at byte
// 10, and reading that leads to the bitmap header at byte 14.
CursorImage decodeBitmapFile(base::ByteReader& reader) {
  reader.skip(8);  // file size and reserved words
  uint32_t pixelOffset = reader.u32le();
  if (pixelOffset < 14 + 40 || pixelOffset >= reader.size()) throw Failure{"bad bitmap file header"};
  // A bitmap used as a pointer is opaque and points with its top-left corner.
  return DibDecoder(reader, DibDecoder::Kind::BitmapFile).decode(pixelOffset);
}

}  // namespace

// On failure `image` stays empty, since it is assigned only after a complete decode.
CursorDecodeResult decodeCursorFile(std::span<const uint8_t> bytes) {
  CursorDecodeResult result;
  base::ByteReader reader(bytes);
  try {
    uint16_t first = reader.u16le();
    uint16_t type = reader.u16le();
    if (first == ('B' | 'M' << 8)) {
      // The second word was read to test for icons but belongs to the bitmap's file size, so step
      // back to just after the signature.
      reader.seek(2);
      result.image = decodeBitmapFile(reader);
    } else if (first == 0 && (type == 1 || type == 2)) {
      result.image = decodeIconFile(bytes, reader, type == 2);
    } else {
      result.failure = "not a cursor, icon or bitmap file";
    }
  } catch (const Failure& failure) {
    result.failure = failure.reason;
  }
  return result;
}

}  // namespace torvane::host
