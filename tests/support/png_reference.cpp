/*
 * Decodes a PNG from its bytes, using zlib for nothing but the inflating. The chunks are collected
 * first, then the joined image data is inflated, unfiltered one pass at a time and read sample by
 * sample into 8-bit RGB, with alpha where the file has it. An interlaced and a plain picture take
 * the same path, the plain one as a single pass over every pixel. Each pass goes on in the
 * inflated data where the one before it stopped, so the passes must run in order. Errors are
 * thrown as exceptions.
 */
#include "support/png_reference.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <stdexcept>

namespace torvane::testing {
namespace {

// Reads four bytes, highest first, and throws when they would run past the end of `bytes`.
// `readChunks` relies on this to stop at a file that has no IEND.
uint32_t big32(const std::string& bytes, size_t at) {
  if (at + 4 > bytes.size()) throw std::runtime_error("the file ends inside a chunk");
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

struct Header {
  uint32_t width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  // Samples in one pixel. A palette pixel has one, its index.
  int channels() const {
    switch (colourType) {
      case 0: case 3: return 1;
      case 2: return 3;
      case 4: return 2;
      case 6: return 4;
    }
    throw std::runtime_error("bad colour type");
  }
  int bitsPerPixel() const { return depth * channels(); }
};

struct Chunks {
  Header header;
  std::string palette, transparency, data;
};

Chunks readChunks(const std::string& bytes) {
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1A\n", 8) != 0) throw std::runtime_error("no PNG signature");
  Chunks chunks;
  // Only IEND or an exception leaves this loop. The 12 bytes beside the body are the length, the
  // type and the checksum, four each.
  for (size_t at = 8;;) {
    const uint32_t length = big32(bytes, at);
    if (at + 12 + length > bytes.size()) throw std::runtime_error("the file ends inside a chunk");
    const std::string type = bytes.substr(at + 4, 4), body = bytes.substr(at + 8, length);
    at += 12 + length;
    if (type == "IHDR") {
      Header& h = chunks.header;
      h.width = big32(body, 0);
      h.height = big32(body, 4);
      h.depth = static_cast<uint8_t>(body.at(8));
      h.colourType = static_cast<uint8_t>(body.at(9));
      h.interlace = static_cast<uint8_t>(body.at(12));
    } else if (type == "PLTE") {
      chunks.palette = body;
    } else if (type == "tRNS") {
      chunks.transparency = body;
    } else if (type == "IDAT") {
      // The IDAT bodies are pieces of one zlib stream, cut at arbitrary places, so they are joined
      // before inflating.
      chunks.data += body;
    } else if (type == "IEND") {
      return chunks;
    }
  }
}

std::vector<uint8_t> inflateAll(const std::string& compressed) {
  std::vector<uint8_t> out;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit failed");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  int result = Z_OK;
  std::array<uint8_t, 65536> block;
  // `inflate` returns Z_OK while there is more to do. Data that breaks off early ends the loop
  // with another code than Z_STREAM_END, which is thrown below once the stream has been released.
  while (result == Z_OK) {
    stream.next_out = block.data();
    stream.avail_out = block.size();
    result = inflate(&stream, Z_NO_FLUSH);
    // Only the part of the block that this call filled is kept.
    out.insert(out.end(), block.data(), block.data() + (block.size() - stream.avail_out));
  }
  inflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("the image data does not inflate");
  return out;
}

// Picks the neighbour nearest to left + up - upLeft. Ties go to left, then up, as the PNG standard
// fixes it; another order would decode wrong bytes. For 10, 20 and 15 the estimate is 15, so
// `upLeft` is returned.
int paeth(int left, int up, int upLeft) {
  const int estimate = left + up - upLeft;
  const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up), toUpLeft = std::abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

// Unfilters one pass of `height` rows of `rowBytes` bytes from `raw` at `at`; moves `at` on.
std::vector<uint8_t> unfilter(const std::vector<uint8_t>& raw, size_t& at, size_t rowBytes, uint32_t height,
                              int pixelBytes) {
  std::vector<uint8_t> rows(rowBytes * height);
  // A row takes one byte more in `raw` than in `rows`, for the filter type in front of it.
  for (uint32_t y = 0; y < height; ++y, at += rowBytes + 1) {
    if (at + rowBytes + 1 > raw.size()) throw std::runtime_error("too little image data");
    const uint8_t filter = raw[at];
    const uint8_t* in = raw.data() + at + 1;
    uint8_t* out = rows.data() + y * rowBytes;
    // Prediction uses bytes already unfiltered, so it reads from the output. The first row of each
    // pass has nothing above it and counts zeros there.
    const uint8_t* above = y > 0 ? out - rowBytes : nullptr;
    for (size_t i = 0; i < rowBytes; ++i) {
      // The left neighbour is the same byte of the pixel before, `pixelBytes` back, and 0 for the
      // first pixel.
      const int left = i >= static_cast<size_t>(pixelBytes) ? out[i - pixelBytes] : 0;
      const int up = above ? above[i] : 0;
      const int upLeft = above && i >= static_cast<size_t>(pixelBytes) ? above[i - pixelBytes] : 0;
      int predictor = 0;
      switch (filter) {
        case 0: break;
        case 1: predictor = left; break;
        case 2: predictor = up; break;
        case 3: predictor = (left + up) / 2; break;
        case 4: predictor = paeth(left, up, upLeft); break;
        default: throw std::runtime_error("bad filter type");
      }
      // The sum wraps at 256 by design of the filters: 200 + 100 is stored as 44.
      out[i] = static_cast<uint8_t>(in[i] + predictor);
    }
  }
  return rows;
}

// Sample `index` of a row, at the file's depth.
int sampleAt(const uint8_t* row, size_t index, int depth) {
  if (depth == 16) return row[index * 2] << 8 | row[index * 2 + 1];
  if (depth == 8) return row[index];
  // Smaller samples are packed from the high bits down. At depth 2, sample 5 starts at bit 10, so
  // byte 1 is shifted right by 4 and masked with 3.
  const size_t bit = index * depth;
  return row[bit / 8] >> (8 - depth - bit % 8) & ((1 << depth) - 1);
}

// Stretches a small depth over the full range, so 2 at depth 2 becomes 2 * 255 / 3 = 170 and the
// highest sample becomes 255. 16-bit samples keep their high byte.
int eightBits(int sample, int depth) { return depth == 16 ? sample >> 8 : sample * 255 / ((1 << depth) - 1); }

// Puts the pixel of raw samples `s` into the picture at (x, y).
void putPixel(const Chunks& chunks, const int* s, int x, int y, ReferencePicture& picture) {
  const Header& h = chunks.header;
  const std::string& t = chunks.transparency;
  // A transparent colour in tRNS has 16 bits a channel whatever the depth. It is compared with the
  // raw samples, since two different 16-bit samples can look alike once cut to 8 bits.
  auto t16 = [&](size_t i) { return static_cast<uint8_t>(t.at(i)) << 8 | static_cast<uint8_t>(t.at(i + 1)); };
  uint8_t* rgb = picture.rgb.data() + (static_cast<size_t>(y) * h.width + x) * 3;
  int alpha = 255;
  switch (h.colourType) {
    case 0:
    case 4:
      rgb[0] = rgb[1] = rgb[2] = static_cast<uint8_t>(eightBits(s[0], h.depth));
      if (h.colourType == 4) alpha = eightBits(s[1], h.depth);
      else if (!t.empty() && s[0] == t16(0)) alpha = 0;
      break;
    case 2:
    case 6:
      for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(eightBits(s[c], h.depth));
      if (h.colourType == 6) alpha = eightBits(s[3], h.depth);
      else if (!t.empty() && s[0] == t16(0) && s[1] == t16(2) && s[2] == t16(4)) alpha = 0;
      break;
    case 3:
      // All three bytes of the entry must be there: index 5 needs bytes 15 to 17.
      if (static_cast<size_t>(s[0]) * 3 + 2 >= chunks.palette.size()) throw std::runtime_error("index past the palette");
      for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(chunks.palette[s[0] * 3 + c]);
      // tRNS may be shorter than the palette; entries past its end stay opaque.
      if (static_cast<size_t>(s[0]) < t.size()) alpha = static_cast<uint8_t>(t[s[0]]);
      break;
  }
  if (!picture.alpha.empty()) picture.alpha[static_cast<size_t>(y) * h.width + x] = static_cast<uint8_t>(alpha);
}

// The first pixel of a pass and the steps between its pixels, in picture coordinates.
struct Pass {
  int x0, y0, dx, dy;
};

}  // namespace

ReferencePicture decodeReferencePng(const std::string& bytes) {
  const Chunks chunks = readChunks(bytes);
  const Header& h = chunks.header;
  ReferencePicture picture;
  picture.width = static_cast<int>(h.width);
  picture.height = static_cast<int>(h.height);
  picture.rgb.resize(static_cast<size_t>(h.width) * h.height * 3);
  // Colour types 4 and 6 carry alpha themselves; the others get it only from a tRNS chunk.
  // `putPixel` takes an empty vector to mean no alpha is wanted.
  if (h.colourType >= 4 || !chunks.transparency.empty()) picture.alpha.resize(static_cast<size_t>(h.width) * h.height);
  const std::vector<uint8_t> raw = inflateAll(chunks.data);
  static constexpr Pass kWhole[] = {{0, 0, 1, 1}};
  static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  const std::span<const Pass> passes = h.interlace ? std::span<const Pass>(kAdam7) : std::span<const Pass>(kWhole);
  // The filters work on whole bytes, so pixels smaller than a byte count as 1; 16-bit RGB gives 6.
  const int pixelBytes = std::max(1, h.bitsPerPixel() / 8);
  size_t at = 0;
  for (const Pass& pass : passes) {
    // Divides rounding up: with width 5, the pass that starts at 4 with step 8 has (5 - 4 + 7) / 8
    // = 1 column. The comparison keeps the unsigned subtraction from wrapping when the picture
    // ends before the pass starts.
    const uint32_t columns = h.width > static_cast<uint32_t>(pass.x0) ? (h.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
    const uint32_t rows = h.height > static_cast<uint32_t>(pass.y0) ? (h.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
    // An empty pass has no bytes in the data, not even filter types, so `at` must stay where it
    // is.
    if (columns == 0 || rows == 0) continue;
    const size_t rowBytes = (static_cast<size_t>(columns) * h.bitsPerPixel() + 7) / 8;
    const std::vector<uint8_t> pixels = unfilter(raw, at, rowBytes, rows, pixelBytes);
    for (uint32_t r = 0; r < rows; ++r)
      for (uint32_t c = 0; c < columns; ++c) {
        int samples[4];
        for (int i = 0; i < h.channels(); ++i)
          samples[i] = sampleAt(pixels.data() + r * rowBytes, static_cast<size_t>(c) * h.channels() + i, h.depth);
        // Maps the pixel back to the picture: column 1 of the pass with start 4 and step 8 is x =
        // 12.
        putPixel(chunks, samples, pass.x0 + static_cast<int>(c) * pass.dx, pass.y0 + static_cast<int>(r) * pass.dy,
                 picture);
      }
  }
  return picture;
}

}  // namespace torvane::testing
