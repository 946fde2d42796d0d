/*
 * Works out a picture's format from its leading bytes, falling back on the extension, and passes
 * the bytes to the matching decoder. The tests run from the surest sign to the weakest, so a file
 * with a known signature is decoded by its content even if its extension is wrong.
 */
#include "graphics/picture_file.h"

#include "graphics/jpeg_reader.h"
#include "graphics/png_reader.h"

#include <cstring>

namespace torvane::graphics {
namespace {

bool startsWith(std::span<const uint8_t> bytes, size_t at, std::string_view text) {
  return bytes.size() >= at + text.size() && std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

}  // namespace

PictureFormat pictureFormatOf(std::span<const uint8_t> bytes, std::string_view extension) {
  using namespace std::string_view_literals;
  // A file known by IHDR alone still goes to decodePng, which refuses it but can then report a
  // damaged signature.
  if (startsWith(bytes, 0, "\x89PNG\r\n\x1A\n"sv) || startsWith(bytes, 12, "IHDR")) return PictureFormat::Png;
  if (startsWith(bytes, 0, "\xFF\xD8\xFF"sv)) return PictureFormat::Jpeg;
  if (platform::libraryKnowsSignature(bytes)) return PictureFormat::Library;
  // jpegHeaderOffset searches all the bytes and returns their size when it finds nothing, so a
  // match this loose counts only with a JPEG extension.
  if ((extension == "jpg" || extension == "jpeg") && jpegHeaderOffset(bytes) < bytes.size())
    return PictureFormat::Jpeg;
  if (extension == "tga") return PictureFormat::Tga;
  return PictureFormat::Unknown;
}

bool decodePictureFile(std::span<const uint8_t> bytes, std::string_view extension, int maxDimension,
                       platform::DecodedPicture& picture, std::string& error) {
  switch (pictureFormatOf(bytes, extension)) {
    case PictureFormat::Png: return decodePng(bytes, maxDimension, picture, error);
    case PictureFormat::Jpeg: return decodeJpeg(bytes, maxDimension, picture, error);
    case PictureFormat::Library: return platform::decodeLibraryPicture(bytes, false, maxDimension, picture, error);
    case PictureFormat::Tga: return platform::decodeLibraryPicture(bytes, true, maxDimension, picture, error);
    case PictureFormat::Unknown: break;
  }
  error = kNotAPicture;
  return false;
}

}  // namespace torvane::graphics
