#include "platform/picture_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace torvane::platform {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePointer = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

bool hasAlphaChannel(const SDL_Surface* surface) {
  if (surface->format->Amask != 0) return true;
  // Paletted pictures (GIF, for one) mark transparency with a colour key or palette alpha.
  if (SDL_HasColorKey(const_cast<SDL_Surface*>(surface))) return true;
  // One palette entry that is not opaque is enough, whether or not a pixel uses it.
  if (const SDL_Palette* palette = surface->format->palette)
    for (int i = 0; i < palette->ncolors; ++i)
      if (palette->colors[i].a != 255) return true;
  return false;
}

uint32_t little16(std::span<const uint8_t> b, size_t at) { return static_cast<uint32_t>(b[at] | b[at + 1] << 8); }

struct PictureSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The size the header of a GIF, TGA or extended WebP file declares, read before the library
// allocates for it: a small file must not make it ask for gigabytes. Nothing for other formats,
// which are checked once decoded.
std::optional<PictureSize> declaredSize(std::span<const uint8_t> bytes, SDL_RWops* stream, bool asTga) {
  if (asTga) {
    if (bytes.size() >= 18) return PictureSize{little16(bytes, 12), little16(bytes, 14)};
  } else if (IMG_isGIF(stream)) {
    if (bytes.size() >= 10) return PictureSize{little16(bytes, 6), little16(bytes, 8)};
  } else if (IMG_isWEBP(stream) && bytes.size() >= 30 && std::memcmp(bytes.data() + 12, "VP8X", 4) == 0) {
    auto u24 = [&](size_t at) { return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16); };
    return PictureSize{u24(24) + 1, u24(27) + 1};
  }
  return std::nullopt;
}

struct StreamDeleter {
  void operator()(SDL_RWops* stream) const { SDL_RWclose(stream); }
};

}  // namespace

bool libraryKnowsSignature(std::span<const uint8_t> bytes) {
  std::unique_ptr<SDL_RWops, StreamDeleter> stream(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
  if (!stream) return false;
  // PNG and JPEG are read by decoders of our own; AVIF and JPEG XL are not built into the library.
  using Test = int (*)(SDL_RWops*);
  for (Test test : {IMG_isGIF, IMG_isWEBP, IMG_isTIF, IMG_isPCX, IMG_isPNM, IMG_isXPM, IMG_isLBM, IMG_isXCF, IMG_isQOI,
                    IMG_isBMP, IMG_isXV, IMG_isSVG, IMG_isICO, IMG_isCUR})
    if (test(stream.get())) return true;
  return false;
}

bool decodeLibraryPicture(std::span<const uint8_t> bytes, bool asTga, int maxDimension, DecodedPicture& picture,
                          std::string& error) {
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!stream) {
    error = SDL_GetError();
    return false;
  }
  std::optional<PictureSize> size = declaredSize(bytes, stream, asTga);
  if (size && (size->width > static_cast<uint32_t>(maxDimension) || size->height > static_cast<uint32_t>(maxDimension))) {
    SDL_RWclose(stream);
    error = "picture size " + std::to_string(size->width) + "x" + std::to_string(size->height) + " is out of range";
    return false;
  }
  SurfacePointer decoded(asTga ? IMG_LoadTyped_RW(stream, 1, "TGA") : IMG_Load_RW(stream, 1));
  if (!decoded) {
    error = IMG_GetError();
    return false;
  }
  if (decoded->w < 1 || decoded->h < 1 || decoded->w > maxDimension || decoded->h > maxDimension) {
    error = "picture size " + std::to_string(decoded->w) + "x" + std::to_string(decoded->h) + " is out of range";
    return false;
  }
  bool withAlpha = hasAlphaChannel(decoded.get());
  // BGRA32 lies in memory as blue, green, red, alpha on every machine.
  SurfacePointer converted(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_BGRA32, 0));
  if (!converted) {
    error = SDL_GetError();
    return false;
  }
  const int width = converted->w, height = converted->h;
  const int stride = ((width * 24 + 31) / 32) * 4;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<size_t>(stride) * height, 0);
  picture.alpha.clear();
  picture.damage.clear();
  if (withAlpha) picture.alpha.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = static_cast<const uint8_t*>(converted->pixels) + static_cast<size_t>(y) * converted->pitch;
    size_t targetRow = static_cast<size_t>(height - 1 - y);
    uint8_t* to = picture.pixels.data() + targetRow * stride;
    for (int x = 0; x < width; ++x, from += 4, to += 3) {
      std::memcpy(to, from, 3);
      if (withAlpha) picture.alpha[targetRow * width + x] = from[3];
    }
  }
  return true;
}

}  // namespace torvane::platform
