#include "platform/picture_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

namespace torvane::platform {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePointer = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

bool hasAlphaChannel(const SDL_Surface* surface) {
  if (surface->format->Amask != 0) return true;
  // Paletted pictures (GIF, PNG with tRNS) mark transparency with a colour key or palette alpha.
  if (SDL_HasColorKey(const_cast<SDL_Surface*>(surface))) return true;
  if (const SDL_Palette* palette = surface->format->palette)
    for (int i = 0; i < palette->ncolors; ++i)
      if (palette->colors[i].a != 255) return true;
  return false;
}

}  // namespace

bool decodePicture(std::span<const uint8_t> bytes, int maxDimension, DecodedPicture& picture, std::string& error) {
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!stream) {
    error = SDL_GetError();
    return false;
  }
  SurfacePointer decoded(IMG_Load_RW(stream, 1));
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
