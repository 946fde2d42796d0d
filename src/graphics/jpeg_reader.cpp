#include "graphics/jpeg_reader.h"

#include "graphics/surface.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace torvane::graphics {
namespace {

// A progressive file may hold any number of scans, each a pass over the whole picture; real
// files have a dozen or so.
constexpr int kMaxScans = 1000;

// Everything the libjpeg calls touch lives here, outside the frame that calls setjmp, so a
// longjmp out of the library leaves nothing half-made behind it.
struct JpegRead {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  bool created = false;
  bool tooLarge = false;
  std::string error;
  std::string firstWarning;
  int warnings = 0;
  std::vector<uint8_t> inkRow;
};

JpegRead& readOf(j_common_ptr common) { return *static_cast<JpegRead*>(common->client_data); }

std::string messageOf(j_common_ptr common) {
  char text[JMSG_LENGTH_MAX];
  (*common->err->format_message)(common, text);
  return text;
}

[[noreturn]] void onError(j_common_ptr common) {
  readOf(common).error = messageOf(common);
  std::longjmp(readOf(common).jump, 1);
}

// Level -1 is a warning about damaged data; the others are trace messages.
void onMessage(j_common_ptr common, int level) {
  if (level >= 0) return;
  JpegRead& read = readOf(common);
  if (read.warnings++ == 0) read.firstWarning = messageOf(common);
}

void onProgress(j_common_ptr common) {
  if (reinterpret_cast<j_decompress_ptr>(common)->input_scan_number <= kMaxScans) return;
  readOf(common).error = "more than " + std::to_string(kMaxScans) + " scans";
  std::longjmp(readOf(common).jump, 1);
}

// One ink value of 0 … 255 over another, rounded.
uint8_t inkProduct(int a, int b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// CMYK to blue, green, red. Files with an Adobe marker store the inks inverted (0 = full ink).
void inksToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const int flip = inverted ? 0 : 255;
    const int white = flip ^ cmyk[3];
    bgr[0] = inkProduct(flip ^ cmyk[2], white);
    bgr[1] = inkProduct(flip ^ cmyk[1], white);
    bgr[2] = inkProduct(flip ^ cmyk[0], white);
  }
}

// Reads the picture into `picture`, its rows bottom-up. Only `read` and `picture` change, so
// the longjmp back to here is safe.
bool readRows(JpegRead& read, std::span<const uint8_t> bytes, int maxDimension, platform::DecodedPicture& picture) {
  if (setjmp(read.jump)) return false;
  jpeg_create_decompress(&read.info);
  read.created = true;
  read.progress.progress_monitor = onProgress;
  read.info.progress = &read.progress;
  jpeg_mem_src(&read.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&read.info, TRUE);
  if (read.info.image_width > static_cast<unsigned>(maxDimension) ||
      read.info.image_height > static_cast<unsigned>(maxDimension)) {
    read.tooLarge = true;
    return false;
  }
  const bool inks = read.info.jpeg_color_space == JCS_CMYK || read.info.jpeg_color_space == JCS_YCCK;
  // The library turns YCCK into CMYK itself; everything else it gives as blue, green, red.
  read.info.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(&read.info);
  const int width = static_cast<int>(read.info.output_width), height = static_cast<int>(read.info.output_height);
  const int stride = Surface::strideFor(width, 24);
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<size_t>(stride) * height, 0);
  if (inks) read.inkRow.resize(static_cast<size_t>(width) * 4);
  while (read.info.output_scanline < read.info.output_height) {
    uint8_t* target = picture.pixels.data() + static_cast<size_t>(height - 1 - read.info.output_scanline) * stride;
    JSAMPROW row = inks ? read.inkRow.data() : target;
    if (jpeg_read_scanlines(&read.info, &row, 1) != 1) return false;
    if (inks) inksToBgr(read.inkRow.data(), target, width, read.info.saw_Adobe_marker);
  }
  jpeg_finish_decompress(&read.info);
  return true;
}

std::string damageOf(const JpegRead& read, size_t skipped, bool decoded) {
  std::string damage;
  auto add = [&](const std::string& part) { damage += (damage.empty() ? "" : "; ") + part; };
  if (skipped > 0) add(std::to_string(skipped) + " bytes before the JPEG header skipped");
  if (read.warnings > 0)
    add(read.firstWarning +
        (read.warnings > 1 ? " (and " + std::to_string(read.warnings - 1) + " more such warnings)" : ""));
  if (!decoded)
    add("decoding stopped after row " + std::to_string(read.info.output_scanline) + " of " +
        std::to_string(read.info.output_height) + ": " + read.error);
  return damage.empty() ? damage : "damaged JPEG, decoded as far as it goes: " + damage;
}

}  // namespace

size_t jpegHeaderOffset(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kStart[3] = {0xFF, 0xD8, 0xFF};
  return static_cast<size_t>(std::search(bytes.begin(), bytes.end(), std::begin(kStart), std::end(kStart)) -
                             bytes.begin());
}

bool decodeJpeg(std::span<const uint8_t> bytes, int maxDimension, platform::DecodedPicture& picture,
                std::string& error) {
  const size_t start = jpegHeaderOffset(bytes);
  if (start == bytes.size()) {
    error = "not a JPEG file";
    return false;
  }
  JpegRead read;
  read.info.err = jpeg_std_error(&read.errors);
  read.errors.error_exit = onError;
  read.errors.emit_message = onMessage;
  read.info.client_data = &read;
  picture = {};
  const bool decoded = readRows(read, bytes.subspan(start), maxDimension, picture);
  if (!decoded && read.error.empty()) read.error = "the data stops";
  const bool anyRow = read.created && read.info.output_scanline > 0;
  if (!decoded && !anyRow) {
    error = read.tooLarge ? "picture size " + std::to_string(read.info.image_width) + "x" +
                                std::to_string(read.info.image_height) + " is out of range"
                          : "damaged JPEG: " + read.error;
    picture = {};
  } else {
    picture.damage = damageOf(read, start, decoded);
  }
  if (read.created) jpeg_destroy_decompress(&read.info);
  return decoded || anyRow;
}

}  // namespace torvane::graphics
