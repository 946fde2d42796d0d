#pragma once
// JPEG files into the engine's 24-bit layout, through libjpeg.

#include "platform/picture_decoder.h"

#include <cstdint>
#include <span>
#include <string>

namespace torvane::graphics {

// Grey, YCbCr and RGB files decode as the library's default conversion gives them; CMYK and
// YCCK files are turned into RGB, their inks taken as inverted when an Adobe marker says the
// file comes from the programs that write them so. A damaged file decodes as far as the library
// gets (bytes before the header skipped, blocks without data grey, rows after a fatal error
// black), with `picture.damage` saying what was wrong. False with `error` set when nothing of
// the picture can be had, or its size is beyond `maxDimension`.
bool decodeJpeg(std::span<const uint8_t> bytes, int maxDimension, platform::DecodedPicture& picture,
                std::string& error);

// Where the JPEG header (a start-of-image marker followed by another marker) begins; the size
// of the bytes when there is none.
size_t jpegHeaderOffset(std::span<const uint8_t> bytes);

}  // namespace torvane::graphics
