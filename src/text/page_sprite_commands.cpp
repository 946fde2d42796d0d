// logsp, logsph, logsp2, logsph2: a text-window page rendered into a sprite, in the window's
// font and layout, one colour a cell.

#include "base/cp932.h"
#include "engine/engine.h"
#include "graphics/scene.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"
#include "text/dash_join.h"
#include "text/string_sprite_render.h"
#include "text/text_window.h"

namespace torvane::text {
namespace {

enum class Shown { Visible, Hidden };

bool isDoubleByteLead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// The page as the window lays it out: characters per line, then the next line, up to the lines
// of a page; a double-byte character takes a whole advance, a single-byte one half.
void renderPage(Engine& engine, graphics::Surface& target, const std::string& text, const TextColour* colour) {
  const TextState& window = engine.text;
  if (!colour) std::fill(target.pixels.begin(), target.pixels.end(), uint8_t{0xFF});
  const TextColour ink = colour ? *colour : TextColour{0, 0, 0};
  const GlyphShadow shadow = GlyphShadow::from(window.shadow, window.shadowOffsetSet, window.shadowDX, window.shadowDY);
  GlyphRenderer& renderer = engine.stringSpriteGlyphs;
  renderer.makeGlyphFont(windowFace(engine), window.fontWidth, window.fontHeight, window.bold, false);
  const int halvesPerLine = 2 * window.charsPerLine;
  int half = 0, line = 0;
  bool dashJoinsNext = false;
  for (size_t i = 0; i < text.size() && line < window.lineCount;) {
    const unsigned char first = static_cast<unsigned char>(text[i]);
    const bool doubleByte = isDoubleByteLead(first) && i + 1 < text.size();
    const int halves = doubleByte ? 2 : 1;
    if (half + halves > halvesPerLine) {
      half = 0;
      if (++line >= window.lineCount) break;
    }
    const unsigned char second = doubleByte ? static_cast<unsigned char>(text[i + 1]) : ' ';
    i += static_cast<size_t>(halves);
    const bool nextOnThisLine = half + halves + 2 <= halvesPerLine;
    const DashJoin join = dashJoinFor(doubleByte && isJoiningDash(first, second), dashJoinsNext,
                                      nextOnThisLine && joiningDashAt(text, i), window.pitchX - window.fontWidth);
    dashJoinsNext = join.right;
    const int64_t x = int64_t{half} * window.pitchX / 2;
    const int64_t y = int64_t{line} * window.pitchY;
    if (first >= 0x20 && x < target.width && y < target.height) {
      const CellCoverage& coverage = renderer.cellCoverage(first, second);
      if (join.any())
        blendCell(target, nullptr, joinedDash(coverage, join), static_cast<int>(x), static_cast<int>(y), ink, shadow);
      else
        blendCell(target, nullptr, coverage, static_cast<int>(x), static_cast<int>(y), ink, shadow);
    }
    half += halves;
  }
}

// The sprite's size, with the room for the shadow as string sprites have it.
std::pair<int, int> pageSize(const TextState& window) {
  int64_t width = int64_t{window.charsPerLine} * window.pitchX + 2;
  int64_t height = int64_t{window.lineCount} * window.pitchY + 2;
  if (window.shadow) {
    width += window.shadowOffsetSet ? window.shadowDX : 1;
    if (window.shadowOffsetSet) height += window.shadowDY;
  }
  auto bounded = [](int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, graphics::kMaxImageDimension + 1));
  };
  return {bounded(width), bounded(height)};
}

// `#rrggbb` colours after the position, as many as are given; one white colour by default.
std::vector<uint32_t> readColours(Engine& engine) {
  std::vector<uint32_t> colours;
  while (script::skipBlanks(engine) == ',') {
    script::expectComma(engine);
    colours.push_back(static_cast<uint32_t>(script::readColourArgument(engine, "色指定は#rrggbbです。")));
  }
  if (colours.empty()) colours.push_back(0xFFFFFF);
  if (colours.size() > 11) colours.resize(11);
  return colours;
}

struct FontChange {
  int width, height, spacingX, spacingY;
};

// Puts the text window's font values back when the page sprite is made.
class TemporaryFont {
 public:
  TemporaryFont(TextState& window, const FontChange& change)
      : window_(window), width_(window.fontWidth), height_(window.fontHeight), pitchX_(window.pitchX),
        pitchY_(window.pitchY) {
    window.fontWidth = change.width;
    window.fontHeight = change.height;
    window.pitchX = change.width + change.spacingX;
    window.pitchY = change.height + change.spacingY;
  }
  ~TemporaryFont() {
    window_.fontWidth = width_;
    window_.fontHeight = height_;
    window_.pitchX = pitchX_;
    window_.pitchY = pitchY_;
  }
  TemporaryFont(const TemporaryFont&) = delete;
  TemporaryFont& operator=(const TemporaryFont&) = delete;

 private:
  TextState& window_;
  int width_, height_, pitchX_, pitchY_;
};

void makePageSprite(Engine& engine, graphics::Surface& surface, const std::string& text,
                    const std::vector<uint32_t>& colours) {
  graphics::reset(surface);
  surface.trans_mode = graphics::kAlphaMask;
  surface.is_text = 0;
  surface.cell_count = static_cast<int>(colours.size());
  surface.cell = 0;
  surface.cell_wait = 9999;
  surface.anim_mode = graphics::kNoAnimation;
  surface.alpha = 255;
  surface.anim_clock = 0;
  auto [width, height] = pageSize(engine.text);
  assembleStringSprite(surface, colours, width, height, [&](graphics::Surface& target, const TextColour* colour) {
    renderPage(engine, target, text, colour);
  });
}

void pageSprite(Engine& engine, Shown shown, bool withFont) {
  int number = script::readNumExpr(engine);
  script::expectComma(engine);
  std::string text = script::readStrTerm(engine);
  script::expectComma(engine);
  int x = script::readNumExpr(engine);
  script::expectComma(engine);
  int y = script::readNumExpr(engine);
  std::optional<FontChange> font;
  if (withFont) {
    FontChange change{};
    for (int* value : {&change.width, &change.height, &change.spacingX, &change.spacingY}) {
      script::expectComma(engine);
      *value = script::readNumExpr(engine);
    }
    font = change;
  }
  std::vector<uint32_t> colours = readColours(engine);
  eraseWindow(engine);
  // As with lsp, numbers outside 0 … 999 name no sprite.
  graphics::SpriteSlot* sprite = graphics::spriteAt(engine, number);
  if (!sprite) return;
  if (!sprite->name.empty() && sprite->visible) graphics::dirty_add_sprite(engine, number);
  sprite->x = x;
  sprite->y = y;
  sprite->name = "bklg";
  {
    std::optional<TemporaryFont> temporary;
    if (font) temporary.emplace(engine.text, *font);
    makePageSprite(engine, sprite->surface, text, colours);
  }
  sprite->visible = shown == Shown::Visible ? 1 : 0;
  if (shown == Shown::Visible) graphics::dirty_add_sprite(engine, number);
}

void logspCommand(Engine& engine) { pageSprite(engine, Shown::Visible, false); }
void logsphCommand(Engine& engine) { pageSprite(engine, Shown::Hidden, false); }
void logsp2Command(Engine& engine) { pageSprite(engine, Shown::Visible, true); }
void logsph2Command(Engine& engine) { pageSprite(engine, Shown::Hidden, true); }

constexpr script::CommandRow kRows[] = {
    {"logsp", logspCommand},      // a page of text as a sprite
    {"logsp2", logsp2Command},    // the same in another font size and spacing
    {"logsph", logsphCommand},    // a page of text as a hidden sprite
    {"logsph2", logsph2Command},  // the same in another font size and spacing
};

}  // namespace
}  // namespace torvane::text

namespace torvane::script {
std::span<const CommandRow> pageSpriteCommands() { return text::kRows; }
}  // namespace torvane::script
