#include "text/font_face.h"

#include "base/exit_status.h"

#include FT_TRUETYPE_TABLES_H

namespace torvane::text {

FreeTypeLibrary::FreeTypeLibrary() {
  if (FT_Init_FreeType(&library_) != 0) throw base::StartFailure("the FreeType library could not start");
}

FreeTypeLibrary::~FreeTypeLibrary() { FT_Done_FreeType(library_); }

namespace {

FaceMetrics measure(FT_Face face) {
  FaceMetrics metrics;
  metrics.unitsPerEm = face->units_per_EM;
  // The typographic ascender and descender bound the ideographic em box in Japanese faces;
  // the Windows ascent and descent add room for accents that the faces games were made for
  // do not have, and would shrink every glyph.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender > 0) {
    metrics.emAscent = os2->sTypoAscender;
    metrics.emDescent = -os2->sTypoDescender;
  } else if (face->ascender - face->descender > 0) {
    metrics.emAscent = face->ascender;
    metrics.emDescent = -face->descender;
  } else {
    metrics.emAscent = metrics.unitsPerEm * 7 / 8;
    metrics.emDescent = metrics.unitsPerEm - metrics.emAscent;
  }
  metrics.halfWidthAdvance = metrics.unitsPerEm / 2;
  if (FT_Get_Char_Index(face, U'一') != 0 && FT_Load_Char(face, U'一', FT_LOAD_NO_SCALE) == 0 &&
      face->glyph->metrics.horiAdvance > 1)
    metrics.halfWidthAdvance = static_cast<int>(face->glyph->metrics.horiAdvance / 2);
  return metrics;
}

}  // namespace

std::unique_ptr<FontFace> FontFace::open(FT_Library library, const FontFile& file) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  return std::unique_ptr<FontFace>(new FontFace(face, measure(face)));
}

FontFace::~FontFace() { FT_Done_Face(face_); }

long FontFace::unscaledAdvance(char32_t character) const {
  if (FT_Get_Char_Index(face_, character) == 0) return -1;
  if (FT_Load_Char(face_, character, FT_LOAD_NO_SCALE) != 0) return -1;
  return face_->glyph->metrics.horiAdvance;
}

bool FontFace::isFixedPitch() const {
  long half = -1;
  for (char32_t character : U"0AMWil.") {
    if (character == 0) break;
    long advance = unscaledAdvance(character);
    if (advance <= 0 || (half >= 0 && advance != half)) return false;
    half = advance;
  }
  for (char32_t character : U"あア漢一Ｍ") {
    if (character == 0) break;
    if (unscaledAdvance(character) != 2 * half) return false;
  }
  return true;
}

void FontFace::setEmSize(FT_F26Dot6 width, FT_F26Dot6 height) {
  if (width == emWidth_ && height == emHeight_) return;
  // At 72 dots per inch a point is a pixel, so the sizes are pixels.
  if (FT_Set_Char_Size(face_, width, height, 72, 72) == 0) {
    emWidth_ = width;
    emHeight_ = height;
  }
}

}  // namespace torvane::text
