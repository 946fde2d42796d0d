/*
 * Serialises images into icon, cursor and BMP files field by field, so the result doesn't depend
 * on the host's byte order or struct padding. Both file kinds share dib(), which writes the
 * header, palette and rows; the callers add their own file header and choose the stored height.
 * Pixel and mask rows are copied as given, so the caller must supply them already padded and in
 * stored order.
 */
#include "support/cursor_fixtures.h"

namespace torvane::testing {
namespace {

// Low byte first: 0x1234 is written as 34 12.
void put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// BITMAPINFOHEADER, palette, colour rows and (for icons) the mask.
std::string dib(const DibImage& image, int storedHeight, bool withMask) {
  std::string out;
  put32(out, 40);
  put32(out, static_cast<uint32_t>(image.width));
  put32(out, static_cast<uint32_t>(storedHeight));
  put16(out, 1);
  put16(out, static_cast<unsigned>(image.bitsPerPixel));
  put32(out, 0);  // no compression
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, static_cast<uint32_t>(image.palette.size()));
  put32(out, 0);
  for (uint32_t colour : image.palette) {
    // A 0x00RRGGBB entry is stored as blue, green, red and a zero byte.
    out += static_cast<char>(colour & 0xFF);
    out += static_cast<char>(colour >> 8 & 0xFF);
    out += static_cast<char>(colour >> 16 & 0xFF);
    out += '\0';
  }
  out.append(image.colourRows.begin(), image.colourRows.end());
  if (withMask) out.append(image.maskRows.begin(), image.maskRows.end());
  return out;
}

}  // namespace

std::string iconFile(int type, const std::vector<DibImage>& images, const std::vector<std::pair<int, int>>& hotSpots) {
  std::string out;
  put16(out, 0);
  put16(out, static_cast<unsigned>(type));
  put16(out, static_cast<unsigned>(images.size()));
  std::vector<std::string> bodies;
  // An icon's header counts the colour rows and the mask rows together, so a 32-row image stores a
  // height of 64.
  for (const DibImage& image : images) bodies.push_back(dib(image, image.height * 2, true));
  // The bodies start after the 6-byte header and one 16-byte entry for each image: with two images
  // the first lies at 38, and the second follows it directly.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    // The size fields are one byte wide, so 256 is stored as 0, which the format reads as 256.
    out += static_cast<char>(images[i].width & 0xFF);
    out += static_cast<char>(images[i].height & 0xFF);
    out += '\0';
    out += '\0';
    // There must be a pair for each image, as the list is indexed without a check.
    put16(out, static_cast<unsigned>(hotSpots[i].first));
    put16(out, static_cast<unsigned>(hotSpots[i].second));
    put32(out, static_cast<uint32_t>(bodies[i].size()));
    put32(out, offset);
    offset += static_cast<uint32_t>(bodies[i].size());
  }
  for (const std::string& body : bodies) out += body;
  return out;
}

std::string bitmapFile(const DibImage& image, bool topDown) {
  // The flag changes only the sign of the height; the rows themselves are not reordered.
  std::string body = dib(image, topDown ? -image.height : image.height, false);
  std::string out = "BM";
  put32(out, static_cast<uint32_t>(14 + body.size()));
  put32(out, 0);
  put32(out, static_cast<uint32_t>(14 + 40 + image.palette.size() * 4));
  return out + body;
}

}  // namespace torvane::testing
