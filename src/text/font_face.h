#pragma once
// FreeType faces and the measurements the glyph sizes are derived from. Only the glyph code
// includes this header; the rest of the engine never sees FreeType.

#include "text/font_match.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

namespace torvane::text {

class FreeTypeLibrary {
 public:
  FreeTypeLibrary();  // throws std::runtime_error when FreeType cannot start
  ~FreeTypeLibrary();
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

  FT_Library handle() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

// In font units.
struct FaceMetrics {
  int unitsPerEm = 0;
  // The ideographic em box: its top above and its bottom below the baseline.
  int emAscent = 0;
  int emDescent = 0;
  // Advance of a half-width character: half the full-width advance of an ideograph.
  int halfWidthAdvance = 0;

  int emBoxHeight() const { return emAscent + emDescent; }
};

class FontFace {
 public:
  // Nothing when FreeType cannot read the face or it has no outlines.
  static std::unique_ptr<FontFace> open(FT_Library library, const FontFile& file);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  FT_Face handle() const { return face_; }
  const FaceMetrics& metrics() const { return metrics_; }
  bool isFixedPitch() const;
  // The em size in 26.6 pixels, horizontally and vertically; set again only when it changes.
  void setEmSize(FT_F26Dot6 width, FT_F26Dot6 height);

 private:
  FontFace(FT_Face face, const FaceMetrics& metrics) : face_(face), metrics_(metrics) {}
  long unscaledAdvance(char32_t character) const;

  FT_Face face_;
  FaceMetrics metrics_;
  FT_F26Dot6 emWidth_ = 0;
  FT_F26Dot6 emHeight_ = 0;
};

}  // namespace torvane::text
