/*
 * Turns the characters of a text cell into coverage and blends that into the screen. makeGlyphFont
 * or makeProportionalFont has to run first: it sets the face, font spec and cell size that every
 * later draw shares, and drawing without them throws. Each draw goes through Impl::coverage, which
 * returns a cached cell or renders the glyph at three times its size on a work surface, reduces it
 * and stores it under a key. Ruby takes the same path with its own spec, face and work surface, so
 * it leaves the current font as it was.
 */
#include "text/glyph_renderer.h"

#include "base/cp932.h"
#include "base/exit_status.h"
#include "text/glyph_cache.h"
#include "text/glyph_raster.h"
#include "text/text_cells.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace torvane::text {
namespace {

// No screen holds a larger cell; beyond it nothing is drawn, and a script's absurd cell size
// cannot ask for a giant work surface.
constexpr int kMaxCellSize = 2048;

// Rejects zero and negative sizes as well as large ones. It has to pass before a size is
// multiplied by three, so the side asked of a work surface is at most 6144.
bool drawableCell(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxCellSize && height <= kMaxCellSize;
}

// The work surfaces only grow.
void growToHold(graphics::Surface& work, int width, int height) {
  // Each side keeps its larger value: asking 128 by 128 for 384 by 96 gives 384 by 128. Growing
  // replaces the surface, so its earlier pixels are lost.
  if (work.width >= width && work.height >= height) return;
  work = graphics::Surface::create24(std::max(work.width, width), std::max(work.height, height));
}

}  // namespace

struct GlyphRenderer::Impl {
  struct Face {
    // The index of the face's file in files, which also stands for the face in cache keys.
    int number = -1;
    FontFace* face = nullptr;
  };

  GlyphRasterizer rasterizer;
  GlyphCache cache;
  graphics::Surface glyphWork = graphics::Surface::create24(128, 128);
  graphics::Surface rubyWork = graphics::Surface::create24(128, 128);
  // An empty entry remembers a name that matched nothing, so asking again throws without another
  // search.
  std::map<std::string, std::optional<FontFile>, std::less<>> matches;  // by Shift-JIS name
  // Only ever appended to. Cached cells carry these indexes in their keys, so removing or
  // reordering entries would hand one face's cells to another.
  std::vector<FontFile> files;                                         // numbered for the cache

  // The callback refers to this Impl, which stays at one heap address for the renderer's whole
  // life.
  std::optional<GlyphFallback> fallback;
  std::optional<FontFile> everyName;
  // A null pointer is an answer too: no face was found for that character.
  std::map<char32_t, FontFace*> fallbackFaces;

  GlyphFontSpec spec;
  int fontWidth = 0;
  int fontHeight = 0;
  // Holds the second stroke, not the weight; the weight is in spec.
  bool bold = false;
  Face current;

  // Gives the face for a name, searching once per name. Two names that match the same file get the
  // same number and so share cached cells.
  Face resolve(std::string_view sjisName) {
    // A face named with the vertical "@" is the same design.
    while (!sjisName.empty() && sjisName.front() == '@') sjisName.remove_prefix(1);
    auto found = matches.find(sjisName);
    if (found == matches.end())
      found = matches.emplace(std::string(sjisName), matchFace(base::scriptToUtf8(sjisName))).first;
    if (!found->second)
      throw base::StartFailure("no installed font can show Japanese text (the IPA fonts are missing)");
    const FontFile& file = *found->second;
    auto known = std::find(files.begin(), files.end(), file);
    if (known == files.end()) known = files.insert(files.end(), file);
    FontFace* face = rasterizer.face(file);
    if (!face) throw base::StartFailure("the font file " + file.path.string() + " cannot be read");
    return Face{static_cast<int>(known - files.begin()), face};
  }

  const CellCoverage& coverage(const GlyphFontSpec& font, Face face, int cellWidth, int cellHeight,
                               bool doubleStrike, std::u32string_view characters, bool halfWidth,
                               graphics::Surface& work) {
    // Gives the early return something that outlives the call to refer to.
    static const CellCoverage kNothing;
    if (!drawableCell(cellWidth, cellHeight)) return kNothing;
    // A missing character counts as 0 in the key, and the writing direction is part of it because
    // "@" names share their face number with the upright ones.
    GlyphKey key{face.number, font.height,      font.width, font.weight,
                 font.vertical(), doubleStrike, cellWidth,  cellHeight,
                 glyphCharactersKey(characters.empty() ? 0 : characters[0],
                                    characters.size() < 2 ? 0 : characters[1], halfWidth)};
    if (const CellCoverage* cached = cache.find(key)) return *cached;
    growToHold(work, 3 * cellWidth, 3 * cellHeight);
    // The surface is shared by all cells and may be larger than this one, so what the last glyph
    // left would otherwise be reduced into this cell.
    std::memset(work.pixels.data(), 0, work.pixels.size());
    rasterizer.draw(*face.face, font, characters.substr(0, 2), halfWidth, work, font.vertical() ? 3 * cellWidth : 0,
                    doubleStrike, fallback ? &*fallback : nullptr);
    CellCoverage coverage = reduceCoverage(work, cellWidth, cellHeight);
    // Done before the cell is stored, so a cache hit needs no further work.
    spreadPerByte(coverage);
    return cache.insert(key, std::move(coverage));
  }

  FontFace* fallbackFace(char32_t character, const std::string& language) {
    auto found = fallbackFaces.find(character);
    if (found != fallbackFaces.end()) return found->second;
    std::optional<FontFile> file = matchFaceForCharacter(character, language);
    FontFace* face = file ? rasterizer.face(*file) : nullptr;
    // Tested before the insertion, so the map holds at most 4097 entries. Clearing it drops only
    // the remembered answers, and a character met again is searched for again.
    if (fallbackFaces.size() > 4096) fallbackFaces.clear();
    return fallbackFaces.emplace(character, face).first->second;
  }

  void requireFont() const {
    if (!current.face) throw std::logic_error("a glyph is drawn before makeGlyphFont");
  }
};

GlyphRenderer::GlyphRenderer() : impl_(std::make_unique<Impl>()) {}
GlyphRenderer::~GlyphRenderer() = default;

void GlyphRenderer::makeGlyphFont(std::string_view faceName, int fontWidth, int fontHeight, bool bold,
                                  bool vertical) {
  makeGlyphFont(faceName, fontWidth, fontHeight, bold, bold, vertical);
}

void GlyphRenderer::makeGlyphFont(std::string_view faceName, int fontWidth, int fontHeight, bool heavy,
                                  bool doubleStrike, bool vertical) {
  Impl& impl = *impl_;
  const Impl::Face face = impl.resolve(faceName);
  // resolve comes first because it can throw; the previous font then stays complete.
  impl.spec = glyphFontSpec(faceName, fontWidth, fontHeight, heavy, vertical);
  impl.fontWidth = fontWidth;
  impl.fontHeight = fontHeight;
  impl.bold = doubleStrike;
  impl.current = face;
  // A size that cannot be drawn is still accepted as the font, and its cells come out empty. A 48
  // by 48 cell needs 144 by 144 and grows the initial surface, while 24 by 24 fits in it.
  if (drawableCell(fontWidth, fontHeight)) growToHold(impl.glyphWork, 3 * fontWidth, 3 * fontHeight);
}

long GlyphRenderer::advance(char32_t previous, char32_t character) {
  Impl& impl = *impl_;
  impl.requireFont();
  // The font is that of the work surface, three times the screen's.
  return impl.rasterizer.advance(*impl.current.face, impl.spec, previous, character,
                                 impl.fallback ? &*impl.fallback : nullptr) / 3;
}

void GlyphRenderer::useFaceForProportionalText(std::optional<FontFile> file) { impl_->everyName = std::move(file); }

void GlyphRenderer::makeProportionalFont(std::string_view faceName, int fontWidth, int fontHeight, bool bold) {
  // Sets the spec and cell size from the given name, which must therefore resolve even when
  // another face replaces it below.
  makeGlyphFont(faceName, fontWidth, fontHeight, bold, false);
  Impl& impl = *impl_;
  if (!impl.everyName) return;
  auto known = std::find(impl.files.begin(), impl.files.end(), *impl.everyName);
  if (known == impl.files.end()) known = impl.files.insert(impl.files.end(), *impl.everyName);
  // Only the face is replaced. If the file gives no face, the one found by name stays.
  if (FontFace* face = impl.rasterizer.face(*impl.everyName))
    impl.current = Impl::Face{static_cast<int>(known - impl.files.begin()), face};
}

void GlyphRenderer::useFallbackFaces(const std::string& language) {
  Impl& impl = *impl_;
  // The remembered faces were chosen for the earlier language.
  impl.fallbackFaces.clear();
  impl.fallback = [&impl, language](char32_t character) { return impl.fallbackFace(character, language); };
}

const CellCoverage& GlyphRenderer::cellCoverage(unsigned char first, unsigned char second) {
  // A lead byte makes the pair one full-width character, as 0x82 0xA0 does; "AB" is two half-width
  // ones.
  return characterCoverage(sjisCellCharacters(first, second), !base::isSjisLeadByte(first));
}

const CellCoverage& GlyphRenderer::characterCoverage(std::u32string_view characters, bool halfWidth) {
  Impl& impl = *impl_;
  impl.requireFont();
  return impl.coverage(impl.spec, impl.current, impl.fontWidth, impl.fontHeight, impl.bold, characters, halfWidth,
                       impl.glyphWork);
}

void GlyphRenderer::drawCell(unsigned char first, unsigned char second, int x, int y, TextColour colour,
                             GlyphShadow shadow, graphics::Surface& screen, TextLayers* layers, DashJoin join) {
  const CellCoverage& coverage = cellCoverage(first, second);
  // The join is applied to the cached coverage at each draw, so one rendered dash serves every
  // kind of join.
  if (join.any()) blendCell(screen, layers, joinedDash(coverage, join), x, y, colour, shadow);
  else blendCell(screen, layers, coverage, x, y, colour, shadow);
}

void GlyphRenderer::drawCharacters(std::u32string_view characters, bool halfWidth, int x, int y, TextColour colour,
                                   GlyphShadow shadow, graphics::Surface& screen, TextLayers* layers, DashJoin join) {
  const CellCoverage& coverage = characterCoverage(characters, halfWidth);
  if (join.any()) blendCell(screen, layers, joinedDash(coverage, join), x, y, colour, shadow);
  else blendCell(screen, layers, coverage, x, y, colour, shadow);
}

GlyphRect GlyphRenderer::drawRuby(int x, int y, std::string_view reading, int span, TextColour colour,
                                  const RubyStyle& ruby, bool shadow, graphics::Surface& screen,
                                  TextLayers* record) {
  Impl& impl = *impl_;
  impl.requireFont();
  const int width = ruby.width == -1 ? impl.fontWidth / 2 : ruby.width;
  const int height = ruby.height == -1 ? impl.fontHeight / 2 : ruby.height;
  const std::vector<TextCell> cells = splitCells(reading);
  const int characters = static_cast<int>(cells.size());
  // Also keeps the divisions below from dividing by zero.
  if (!drawableCell(width, height) || characters == 0) return {};
  const bool vertical = impl.spec.vertical();
  const std::string_view face = ruby.face.empty() ? impl.spec.faceName() : std::string_view(ruby.face);
  const GlyphFontSpec font = rubyFontSpec(face, width, height, vertical);
  const Impl::Face resolved = impl.resolve(face);

  // Steps along the base text, each character centred in its step when the step is larger.
  // Worked out in 64 bits: a reading far off the screen is left out, not wrapped onto it.
  const int64_t bytes = 2 * static_cast<int64_t>(characters);
  // Across, a span of 72 with 2 characters gives 144 / 5 = 28; a width of 12 then centres by 8,
  // placing cells at x + 8 and x + 36. Down, a span of 96 with 2 characters gives 24, and the step
  // is never less than the height.
  const int64_t step = vertical ? std::max<int64_t>(span / (bytes / 2) / 2, height) : int64_t{span} * 2 / (bytes + 1);
  const int64_t centring = vertical ? (step > height ? (step - height) / 2 : 0) : (step > width ? (step - width) / 2 : 0);
  // The reading stands to the right of a vertical column and above a horizontal line.
  const int64_t left = vertical ? int64_t{x} + impl.fontWidth : x;
  const int64_t top = vertical ? y : int64_t{y} - height;

  const auto toInt = [](int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); };
  GlyphRect strip{toInt(left), toInt(top), 0, 0};
  for (int k = 0; k < characters; ++k) {
    const int64_t cellX = vertical ? left : left + k * step + centring;
    const int64_t cellY = vertical ? top + k * step + centring : top;
    // The extra 1 leaves room for the shadow's column. Cells that pass lie near enough to the
    // screen for their positions to fit an int.
    if (cellX + width + 1 <= 0 || cellY + height <= 0 || cellX >= screen.width || cellY >= screen.height) continue;
    const TextCell& cell = cells[static_cast<size_t>(k)];
    const CellCoverage& coverage =
        impl.coverage(font, resolved, width, height, impl.bold, cell.characters, cell.halfWidth, impl.rubyWork);
    blendRuby(screen, record, coverage, static_cast<int>(cellX), static_cast<int>(cellY), colour, shadow);
    // Measured from the strip's origin, so it also spans skipped cells before this one. If every
    // cell is skipped the size stays zero.
    strip.width = std::max(strip.width, toInt(cellX + width + (shadow ? 1 : 0) - strip.left));
    strip.height = std::max(strip.height, toInt(cellY + height - strip.top));
  }
  return strip;
}

const GlyphFontSpec& GlyphRenderer::font() const { return impl_->spec; }

const FontFile& GlyphRenderer::fontFile() const {
  impl_->requireFont();
  return impl_->files[impl_->current.number];
}

const graphics::Surface& GlyphRenderer::workSurface() const { return impl_->glyphWork; }

int GlyphRenderer::rasterisations() const { return impl_->rasterizer.rasterisations(); }

}  // namespace torvane::text
