// Font parameters of the glyph font, and which installed faces stand for the faces games name.

#include "base/cp932.h"
#include "text/font_match.h"
#include "text/glyph_font.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace torvane::text {
namespace {

using base::sjis;

// The cell a game asks for, followed by the font height and character width that must come out of
// it.
struct FontSizeCase {
  const char* name;
  int fontWidth, fontHeight;
  bool vertical;
  int height, width;
};

void PrintTo(const FontSizeCase& test, std::ostream* out) { *out << test.name; }

class GlyphFontSize : public ::testing::TestWithParam<FontSizeCase> {};

TEST_P(GlyphFontSize, IsThreeTimesTheCellWithHalfWidthCharacters) {
  const FontSizeCase& test = GetParam();
  // Horizontally the height is three times the cell height and the width half of three times the
  // cell width. Vertically the two sides swap roles, because the characters are laid along the
  // column: 20 × 30 gives height 60 and width 3 × 30 / 2 = 45.
  GlyphFontSpec spec = glyphFontSpec(sjis("ＭＳ ゴシック"), test.fontWidth, test.fontHeight, false, test.vertical);
  EXPECT_EQ(spec.height, test.height);
  EXPECT_EQ(spec.width, test.width);
}

// The 20 × 30 cell appears in both directions, since a square one could not reveal swapped sides.
// Odd sides check the rounding: 3 × 25 / 2 is cut to 37.
INSTANTIATE_TEST_SUITE_P(Cells, GlyphFontSize,
                         ::testing::Values(FontSizeCase{"square_24", 24, 24, false, 72, 36},
                                           FontSizeCase{"vertical_20_wide_30_high", 20, 30, true, 60, 45},
                                           FontSizeCase{"horizontal_20_wide_30_high", 20, 30, false, 90, 30},
                                           FontSizeCase{"odd_width_truncates", 25, 26, false, 78, 37},
                                           FontSizeCase{"vertical_odd_height_truncates", 26, 25, true, 78, 37}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GlyphFont, VerticalWritingPutsAnAtSignBeforeTheFaceAndBoldIsWeight700) {
  GlyphFontSpec horizontal = glyphFontSpec(sjis("ＭＳ 明朝"), 26, 26, true, false);
  EXPECT_EQ(horizontal.face, sjis("ＭＳ 明朝"));
  EXPECT_FALSE(horizontal.vertical());
  EXPECT_EQ(horizontal.weight, 700);
  // Not bold gives weight 0, not a normal weight of 400.
  GlyphFontSpec vertical = glyphFontSpec(sjis("ＭＳ 明朝"), 26, 26, false, true);
  EXPECT_EQ(vertical.face, "@" + sjis("ＭＳ 明朝"));
  EXPECT_TRUE(vertical.vertical());
  // faceName drops the leading at sign again, which makes it the name to look up, while face keeps
  // the direction.
  EXPECT_EQ(vertical.faceName(), sjis("ＭＳ 明朝"));
  EXPECT_EQ(vertical.weight, 0);
}

TEST(GlyphFont, RubyIsAlwaysBoldAndKeepsItsCellInVerticalWriting) {
  // There is no argument for bold; the last one is the direction. The sides are not swapped as
  // they are for text: 3 × 14 = 42 and 3 × 10 / 2 = 15, where swapping would give 30 and 21.
  GlyphFontSpec ruby = rubyFontSpec(sjis("ＭＳ ゴシック"), 10, 14, true);
  EXPECT_EQ(ruby.weight, 700);
  EXPECT_EQ(ruby.height, 42);
  EXPECT_EQ(ruby.width, 15);
  EXPECT_TRUE(ruby.vertical());
}

// ---- Face matching ----

struct FaceCase {
  // Used as the suffix of the test name, so it is limited to letters, digits and underscores.
  const char* name;
  const char* faceName;  // UTF-8
  const char* fileName;
};

void PrintTo(const FaceCase& test, std::ostream* out) { *out << test.name; }

class FaceMatching : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FaceMatching, FindsTheIpaFaceOfTheSameDesign) {
  // Needs the IPA fonts to be installed on the machine that runs the test.
  std::optional<FontFile> file = matchFace(GetParam().faceName);
  ASSERT_TRUE(file.has_value());
  // Just the file name is compared, because the folder depends on the system. The full path is
  // printed on failure.
  EXPECT_EQ(file->path.filename(), GetParam().fileName) << file->path;
  EXPECT_TRUE(file->path.is_absolute());
}

// Covers the Windows names, other spellings of them, installed families under either of their
// names, and the fallback. Unknown, empty and purely Latin names end at the fixed-pitch gothic, so
// a lookup still yields a face that can show Japanese.
INSTANTIATE_TEST_SUITE_P(
    Names, FaceMatching,
    ::testing::Values(FaceCase{"ms_gothic", "ＭＳ ゴシック", "ipag.ttf"}, FaceCase{"ms_mincho", "ＭＳ 明朝", "ipam.ttf"},
                      FaceCase{"ms_pgothic", "ＭＳ Ｐゴシック", "ipagp.ttf"},
                      FaceCase{"ms_pmincho", "ＭＳ Ｐ明朝", "ipamp.ttf"},
                      FaceCase{"ms_ui_gothic", "ＭＳ ＵＩ Gothic", "ipagp.ttf"},
                      FaceCase{"half_width_spelling", "MS ゴシック", "ipag.ttf"},
                      FaceCase{"english_name_any_case", "ms mincho", "ipam.ttf"},
                      FaceCase{"installed_family_by_its_japanese_name", "IPA明朝", "ipam.ttf"},
                      FaceCase{"installed_family", "IPAPMincho", "ipamp.ttf"},
                      FaceCase{"unknown_face_gets_the_gothic", "ＨＧ創英角ポップ体", "ipag.ttf"},
                      FaceCase{"latin_face_cannot_show_japanese", "DejaVu Sans", "ipag.ttf"},
                      FaceCase{"empty_name", "", "ipag.ttf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaceAliases, CoverTheWindowsNamesInEverySpelling) {
  EXPECT_EQ(windowsFaceAlias("ＭＳ ゴシック"), "IPAGothic");
  // Full-width lower-case letters and an ideographic space must be folded to the same key as the
  // usual spelling; the next line drops the space altogether.
  EXPECT_EQ(windowsFaceAlias("ｍｓ　ゴシック"), "IPAGothic");
  EXPECT_EQ(windowsFaceAlias("MSゴシック"), "IPAGothic");
  EXPECT_EQ(windowsFaceAlias("ＭＳ Ｐ明朝"), "IPAPMincho");
  // A name that is not a Windows one gives an empty alias, so an installed family is not
  // redirected.
  EXPECT_EQ(windowsFaceAlias("IPAGothic"), "");
}

TEST(FontEnumeration, ListsTheFixedPitchJapaneseFacesOnceEachInShiftJis) {
  std::vector<std::string> names = enumerateFonts();
  // Encodes the name first, since the list is in Shift_JIS and a UTF-8 comparison would not match.
  auto has = [&](const char* utf8) { return std::find(names.begin(), names.end(), sjis(utf8)) != names.end(); };
  EXPECT_TRUE(has("IPAゴシック"));
  EXPECT_TRUE(has("IPA明朝"));
  // The proportional face has to be absent under its Japanese name and its English one.
  EXPECT_FALSE(has("IPAPゴシック"));
  EXPECT_FALSE(has("IPAPGothic"));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // adjacent_find sees neighbours only, so this proves that there are no duplicates because the
  // list was found to be sorted just before.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  // Each listed name finds its face again.
  for (const std::string& name : names) {
    // matchFace takes UTF-8, so the listed name is converted back. The fixed-pitch check also
    // catches a name that falls through to a proportional face.
    std::optional<FontFile> file = matchFace(base::sjisToUtf8(name));
    ASSERT_TRUE(file.has_value()) << base::sjisToUtf8(name);
    EXPECT_TRUE(isFixedPitchFace(*file)) << file->path;
  }
}

TEST(FontEnumeration, FixedPitchIsMeasuredFromTheAdvances) {
  EXPECT_TRUE(isFixedPitchFace(*matchFace("IPAGothic")));
  EXPECT_FALSE(isFixedPitchFace(*matchFace("IPAPGothic")));
  // A file that cannot be opened counts as not fixed pitch instead of raising an error.
  EXPECT_FALSE(isFixedPitchFace(FontFile{"/nonexistent/font.ttf", 0, ""}));
}

}  // namespace
}  // namespace torvane::text
