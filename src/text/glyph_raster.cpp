#include "text/glyph_raster.h"

#include "base/cp932.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <string_view>

namespace torvane::text {
namespace {

// How a full-width character stands in a vertical line. Half-width characters lie on their
// side, turned with the line, as a Japanese reader expects of letters in vertical text.
enum class VerticalPlacement {
  Upright,  // kana, kanji, full-width letters: upright, centred in the column
  Turned,   // long marks, dashes, ellipses, brackets: turned with the line, 90° clockwise
  Mirrored,   // the comma and full stop: from the lower left of the cell to the upper right
  SmallKana,  // small kana: from the foot of the cell to its upper right corner
};

constexpr std::u32string_view kTurnedInVertical =
    U"ー－―—‐～〜…‥＝：；＿｜（）［］｛｝〔〕【】〈〉《》「」『』＜＞≪≫";
constexpr std::u32string_view kMirroredInVertical = U"、。，．";
constexpr std::u32string_view kSmallKana = U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ";

VerticalPlacement placementOf(char32_t character) {
  if (kTurnedInVertical.find(character) != std::u32string_view::npos) return VerticalPlacement::Turned;
  if (kMirroredInVertical.find(character) != std::u32string_view::npos) return VerticalPlacement::Mirrored;
  if (kSmallKana.find(character) != std::u32string_view::npos) return VerticalPlacement::SmallKana;
  return VerticalPlacement::Upright;
}

// 26.6 fixed point, as FreeType measures.
constexpr FT_Pos kOne = 64;
FT_Pos floorPixel(FT_Pos value) { return value & ~FT_Pos{63}; }
FT_Pos toSubpixels(long numerator, long denominator) {
  return static_cast<FT_Pos>((numerator * kOne + denominator / 2) / denominator);
}

// Lays glyph bitmaps onto the work surface. Overlapping strokes keep the brighter value, as
// white drawn over white stays white; with `doubleStrike` every pixel is drawn again one pixel
// further right.
struct Plotter {
  graphics::Surface& work;
  bool doubleStrike;

  static void put(uint8_t* pixel, uint8_t gray) {
    if (gray > pixel[0]) pixel[0] = pixel[1] = pixel[2] = gray;
  }

  // Bitmap row `line` of `width` pixels with its first pixel at (x, y).
  void row(const unsigned char* line, int width, int x, int y) const {
    if (y < 0 || y >= work.height) return;
    uint8_t* target = work.rowFromTop(y);
    const int first = std::max(0, -x), end = std::min(width, work.width - x);
    for (int i = first; i < end; ++i) put(target + 3 * (x + i), line[i]);
    if (!doubleStrike) return;
    const int shiftedFirst = std::max(0, -x - 1), shiftedEnd = std::min(width, work.width - x - 1);
    for (int i = shiftedFirst; i < shiftedEnd; ++i) put(target + 3 * (x + 1 + i), line[i]);
  }

  // The same row turned 90° clockwise about (originX, 0): it becomes column originX − 1 − y,
  // running down from row x.
  void turnedRow(const unsigned char* line, int width, int x, int y, int originX) const {
    const int column = originX - 1 - y;
    for (int shift = 0; shift <= (doubleStrike ? 1 : 0); ++shift) {
      const int targetX = column + shift;
      if (targetX < 0 || targetX >= work.width) continue;
      for (int i = std::max(0, -x); i < width && x + i < work.height; ++i)
        put(work.rowFromTop(x + i) + 3 * targetX, line[i]);
    }
  }
};

class CellDrawer {
 public:
  CellDrawer(FontFace& face, const GlyphFontSpec& spec, graphics::Surface& work, int originX, bool doubleStrike,
             const GlyphFallback* fallback)
      : chosen_(face), face_(face), spec_(spec), work_(work), originX_(originX), doubleStrike_(doubleStrike),
        fallback_(fallback) {
    const FaceMetrics& metrics = face.metrics();
    // The sizes are those of a Windows logical font: a positive height is the character cell
    // (ascent plus descent), the width the average character width. The cell of the Japanese
    // faces the games were made for is exactly their ideographic em box, and their average
    // width that of a half-width character, so here the height fills the em box (see
    // FaceMetrics) and the width is half an ideograph's advance. Across the text the em is then
    // height × em / em box, along it width × em / half-width advance; with a width of half the
    // height, as the cells' font has, glyphs keep their proportions.
    alongEm_ = toSubpixels(static_cast<long>(spec.width) * metrics.unitsPerEm, metrics.halfWidthAdvance);
    acrossEm_ = toSubpixels(static_cast<long>(spec.height) * metrics.unitsPerEm, metrics.emBoxHeight());
  }

  FT_Pos advanceOf(char32_t previous, char32_t character) {
    if (spec_.width <= 0 || spec_.height <= 0) return 0;
    useFaceFor(character);
    face_.get().setEmSize(alongEm_, acrossEm_);
    FT_Face face = face_.get().handle();
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 0;
    FT_Pos advance = face->glyph->advance.x;
    const FT_UInt previousIndex = previous == 0 ? 0 : FT_Get_Char_Index(face, previous);
    FT_Vector kerning{};
    if (previousIndex != 0 && FT_HAS_KERNING(face) &&
        FT_Get_Kerning(face, previousIndex, index, FT_KERNING_UNFITTED, &kerning) == 0)
      advance += kerning.x;
    return advance;
  }

  void drawLine(std::u32string_view characters, bool singleByte) {
    if (spec_.width <= 0 || spec_.height <= 0) return;
    FT_Pos pen = 0;
    for (char32_t character : characters) {
      useFaceFor(character);
      if (!spec_.vertical()) {
        pen += drawAlong(character, pen, Frame::Straight);
        continue;
      }
      VerticalPlacement placement = singleByte ? VerticalPlacement::Turned : placementOf(character);
      if (placement == VerticalPlacement::Turned) pen += drawAlong(character, pen, Frame::Turned);
      else pen += drawUpright(character, pen, placement);
    }
  }

 private:
  enum class Frame { Straight, Turned };

  // The chosen face, or the fallback's for a character it lacks; the em sizes stay those of the
  // chosen face, so a borrowed letter keeps the size of the text around it.
  void useFaceFor(char32_t character) {
    face_ = std::ref(chosen_);
    if (!fallback_ || FT_Get_Char_Index(chosen_.handle(), character) != 0) return;
    if (FontFace* other = (*fallback_)(character)) face_ = std::ref(*other);
  }

  bool borrowed() const { return &face_.get() != &chosen_; }
  // A borrowed glyph stands on the chosen face's baseline, so mixed letters share one line.
  FT_Pos chosenBaseline() const {
    const FaceMetrics& metrics = chosen_.metrics();
    return metrics.unitsPerEm <= 0 ? 0 : static_cast<FT_Pos>(int64_t{acrossEm_} * metrics.emAscent / metrics.unitsPerEm);
  }

  // Loads and scales a glyph's outline, emboldened for a bold weight; false when the face has
  // no glyph for the character.
  bool load(char32_t character, FT_Int32 extraFlags) {
    FT_Face face = face_.get().handle();
    FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | extraFlags) != 0) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    if (spec_.weight >= 600) {
      // Synthetic bold, as the faces have no bold design: strokes one twenty-eighth of the em
      // thicker.
      FT_Pos strength = face->size->metrics.y_ppem * kOne / 28;
      FT_Outline_EmboldenXY(&face->glyph->outline, strength, strength);
    }
    return true;
  }

  // Renders the loaded outline with its origin at (x, y) (26.6, y downwards) of the frame.
  void render(FT_Pos x, FT_Pos y, bool turned) {
    FT_GlyphSlot slot = face_.get().handle()->glyph;
    FT_Outline_Translate(&slot->outline, x - floorPixel(x), -(y - floorPixel(y)));
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    const int left = static_cast<int>(floorPixel(x) / kOne) + slot->bitmap_left;
    const int top = static_cast<int>(floorPixel(y) / kOne) - slot->bitmap_top;
    const Plotter plotter{work_, doubleStrike_};
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const unsigned char* line = bitmap.pitch >= 0 ? bitmap.buffer + static_cast<long>(row) * bitmap.pitch
                                                    : bitmap.buffer + static_cast<long>(bitmap.rows - 1 - row) * -bitmap.pitch;
      const int width = static_cast<int>(bitmap.width), y = top + static_cast<int>(row);
      if (turned) plotter.turnedRow(line, width, left, y, originX_);
      else plotter.row(line, width, left, y);
    }
  }

  // A glyph laid along the text as in horizontal writing; in the turned frame the text runs
  // from (originX, 0) downwards with its top to the right. Gives the advance.
  FT_Pos drawAlong(char32_t character, FT_Pos pen, Frame frame) {
    face_.get().setEmSize(alongEm_, acrossEm_);
    if (!load(character, 0)) return 0;
    FT_Face face = face_.get().handle();
    const FT_Pos advance = face->glyph->advance.x;
    const FT_Pos baseline = borrowed() ? chosenBaseline()
                                       : FT_MulFix(face_.get().metrics().emAscent, face->size->metrics.y_scale);
    const bool turned = frame == Frame::Turned;
    render((turned ? 0 : originX_ * kOne) + pen, baseline, turned);
    return advance;
  }

  // An upright glyph of a vertical line: its em across the column is the font height, along it
  // twice the width, and it stands on the face's vertical metrics, centred in the column.
  FT_Pos drawUpright(char32_t character, FT_Pos pen, VerticalPlacement placement) {
    face_.get().setEmSize(acrossEm_, alongEm_);
    if (!load(character, FT_LOAD_VERTICAL_LAYOUT)) return 0;
    FT_Face face = face_.get().handle();
    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    const FT_Pos centre = originX_ * kOne - spec_.height * kOne / 2;
    const FT_Pos advance = metrics.vertAdvance;
    if (placement == VerticalPlacement::Upright) {
      render(centre + metrics.vertBearingX - metrics.horiBearingX, pen + metrics.vertBearingY + metrics.horiBearingY,
             false);
      return advance;
    }
    // Point-mirror the glyph's place in its em box, keeping its shape: what sits at the lower
    // left in horizontal writing moves to the upper right. Small kana, which most faces centre
    // across the cell, also move right until they keep off the right edge what they kept off the
    // foot of the cell.
    const FT_Pos emWidth = metrics.horiAdvance;
    const FT_Pos emHeight = FT_MulFix(face_.get().metrics().emBoxHeight(), face->size->metrics.y_scale);
    const FT_Pos baseline = FT_MulFix(face_.get().metrics().emAscent, face->size->metrics.y_scale);
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    const FT_Pos footGap = std::max<FT_Pos>(box.yMin + emHeight - baseline, 0);
    const FT_Pos dx = placement == VerticalPlacement::SmallKana ? emWidth - footGap - box.xMax
                                                                : emWidth - (box.xMin + box.xMax);
    const FT_Pos dy = emHeight - 2 * baseline + box.yMin + box.yMax;
    render(centre - emWidth / 2 + dx, pen + baseline + dy, false);
    return advance;
  }

  FontFace& chosen_;
  std::reference_wrapper<FontFace> face_;
  const GlyphFontSpec& spec_;
  graphics::Surface& work_;
  int originX_;
  bool doubleStrike_;
  const GlyphFallback* fallback_;
  FT_Pos alongEm_ = 0;
  FT_Pos acrossEm_ = 0;
};

}  // namespace

FontFace* GlyphRasterizer::face(const FontFile& file) {
  auto key = std::make_pair(file.path, file.index);
  auto found = faces_.find(key);
  if (found == faces_.end()) found = faces_.emplace(key, FontFace::open(library_.handle(), file)).first;
  return found->second.get();
}

long GlyphRasterizer::advance(FontFace& face, const GlyphFontSpec& spec, char32_t previous, char32_t character,
                              const GlyphFallback* fallback) {
  graphics::Surface unused;
  return CellDrawer(face, spec, unused, 0, false, fallback).advanceOf(previous, character);
}

std::u32string sjisCellCharacters(unsigned char first, unsigned char second) {
  if (base::isSjisLeadByte(first)) return {base::sjisCodePoint(first, second)};
  std::u32string characters{base::sjisCodePoint(first, 0)};
  if (second != 0) characters += base::sjisCodePoint(second, 0);
  return characters;
}

void GlyphRasterizer::draw(FontFace& face, const GlyphFontSpec& spec, unsigned char first, unsigned char second,
                           graphics::Surface& work, int originX, bool doubleStrike) {
  draw(face, spec, sjisCellCharacters(first, second), !base::isSjisLeadByte(first), work, originX, doubleStrike,
       nullptr);
}

void GlyphRasterizer::draw(FontFace& face, const GlyphFontSpec& spec, std::u32string_view characters,
                           bool halfWidth, graphics::Surface& work, int originX, bool doubleStrike,
                           const GlyphFallback* fallback) {
  ++rasterisations_;
  CellDrawer(face, spec, work, originX, doubleStrike, fallback).drawLine(characters, halfWidth);
}

}  // namespace torvane::text
