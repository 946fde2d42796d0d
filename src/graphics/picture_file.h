#pragma once
// Pictures other than BMP and SPB: the format is told by the file's signature first and by its
// extension second, then the decoder of that format reads it.

#include "platform/picture_decoder.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace torvane::graphics {

enum class PictureFormat {
  Png,
  Jpeg,
  Library,  // the picture library's formats that have a signature: GIF, WebP, TIFF, ...
  Tga,      // the library's format without one, known by its extension only
  Unknown,
};

// `extension` lower case, without the dot. A PNG whose signature was damaged is still known by
// the chunk after it; a JPEG with bytes before its header by its extension.
PictureFormat pictureFormatOf(std::span<const uint8_t> bytes, std::string_view extension);

// The refusal of a file that is none of the formats above.
inline constexpr std::string_view kNotAPicture = "not a picture in a format Torvane reads";

// Decodes the bytes in the format they are in. False with `error` set when they are none the
// loader reads, damaged beyond use, or larger than `maxDimension` in either direction.
bool decodePictureFile(std::span<const uint8_t> bytes, std::string_view extension, int maxDimension,
                       platform::DecodedPicture& picture, std::string& error);

}  // namespace torvane::graphics
