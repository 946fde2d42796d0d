/*
 * Cuts an image specification into its parts in one left-to-right pass, without going back. A
 * single TagReader is handed by reference from parseImageTag to the group readers; each starts on
 * the character that opens its group and leaves the cursor just behind what it used, so the order
 * of the calls is the grammar. A filter group comes first, then the tag, and what remains is the
 * file name or the sprite text. Malformed groups leave through tagError, which does not return.
 */
#include "graphics/image_tag.h"

#include "base/cp932.h"
#include "base/rgb.h"
#include "graphics/surface.h"
#include "script/error.h"

#include <algorithm>

namespace torvane::graphics {
namespace {

[[noreturn]] void tagError() {
  script::scriptError(base::sjis("タグの指定がおかしいです。"), base::sjis("タグエラー"));
}

// A cursor over the specification; reads past the end see NUL.
class TagReader {
 public:
  explicit TagReader(std::string_view text) : text_(text) {}

  char peek(size_t ahead = 0) const { return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0'; }
  bool atEnd() const { return position_ >= text_.size(); }
  // Stopping at the end keeps position_ within the text, which rest() needs because substr throws
  // beyond it.
  void advance(size_t count = 1) { position_ = std::min(text_.size(), position_ + count); }
  std::string_view rest() const { return text_.substr(position_); }

  void skipBlanks() {
    while (peek() == ' ' || peek() == '\t') advance();
  }
  // A decimal number with an optional minus sign; no digits read as 0.
  int number() {
    skipBlanks();
    bool negative = peek() == '-';
    if (negative) advance();
    int64_t value = 0;
    while (peek() >= '0' && peek() <= '9') {
      // Capped at every digit, so a long run of digits can overflow neither the 64-bit value nor
      // the int returned.
      value = std::min<int64_t>(value * 10 + (peek() - '0'), 0x7FFFFFFF);
      advance();
    }
    skipBlanks();
    return static_cast<int>(negative ? -value : value);
  }
  void expect(char wanted) {
    skipBlanks();
    if (peek() != wanted) tagError();
    advance();
  }
  // Six hexadecimal digits as 0xRRGGBB; digits missing at the end count as 0.
  uint32_t hexColour() {
    // Each of the six places shifts the value even when the text has run out: "ff80" at the end
    // gives 0xFF8000.
    uint32_t value = 0;
    for (int digit = 0; digit < 6; ++digit) {
      char c = peek();
      int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
      value = value << 4 | static_cast<uint32_t>(nibble);
      advance();
    }
    return value;
  }

 private:
  std::string_view text_;
  size_t position_ = 0;
};

// "<b128,rgb255,128,0>" gives brightness 128 and factors {255, 128, 0}. A repeated item replaces
// the earlier one. In an unclosed group the NUL at the end matches no item and raises the tag
// error, which ends the loop.
void readFilterGroup(TagReader& reader, ImageTag& tag) {
  reader.advance();  // '<'
  for (;;) {
    while (reader.peek() == ' ' || reader.peek() == '\t' || reader.peek() == ',') reader.advance();
    char c = reader.peek();
    if (c == '>') {
      reader.advance();
      return;
    }
    if (c == 'b' || c == 'B') {
      reader.advance();
      tag.brightness = reader.number();
    } else if (c == 'r' || c == 'R') {
      reader.advance();
      if (reader.peek() != 'g' && reader.peek() != 'G') tagError();
      reader.advance();
      if (reader.peek() != 'b' && reader.peek() != 'B') tagError();
      reader.advance();
      std::array<int, 3> factors{};
      factors[0] = reader.number();
      reader.expect(',');
      factors[1] = reader.number();
      reader.expect(',');
      factors[2] = reader.number();
      tag.colourFilter = factors;
    } else {
      tagError();
    }
  }
}

CellGroup readCellGroup(TagReader& reader) {
  reader.advance();  // '/'
  CellGroup group;
  // A cell count below 1 would leave no cell to show (and divide by zero); one cell is meant.
  group.count = std::max(1, reader.number());
  reader.expect(',');
  if (reader.peek() == '<') {
    reader.advance();
    group.wait = -1;
    // Exactly `count` waits must be listed: "/3,<100,200,300>,0" fills three. A shorter list fails
    // at the comma, a longer one at '>'.
    for (int cell = 0; cell < group.count; ++cell) {
      if (cell > 0) reader.expect(',');
      reader.skipBlanks();
      if (reader.atEnd() || reader.peek() == ';') tagError();
      group.waits.push_back(reader.number());
    }
    reader.expect('>');
  } else {
    group.wait = reader.number();
  }
  reader.expect(',');
  group.mode = reader.number();
  // The mode comes last in the group, so only here can it overrule the wait already read, whether
  // a single number or the -1 of a list.
  if (group.mode == kNoAnimation) group.wait = kNeverAdvance;
  return group;
}

// "/24,24,2;#ffffff#ff0000Hello" gives a 24 by 24 size, spacing 2, two colours and the text
// "Hello". This ';' closes only the size group.
StringSpriteForm readStringSprite(TagReader& reader) {
  StringSpriteForm form;
  if (reader.peek() == '/') {
    reader.advance();
    form.hasSize = true;
    form.width = reader.number();
    reader.expect(',');
    form.height = reader.number();
    reader.expect(',');
    form.spacing = reader.number();
    if (reader.peek() == ',') {
      reader.advance();
      form.parameter = reader.number();
    }
    reader.expect(';');
  }
  // Once the limit is reached, a further '#' stays in the text.
  while (reader.peek() == '#' && static_cast<int>(form.colours.size()) < kMaxStringSpriteColours) {
    reader.advance();
    form.colours.push_back(reader.hexColour());
  }
  if (form.colours.empty())
    script::scriptError(base::sjis("画像タグ:sの次は色指定#rrggbbです。"), base::sjis("エラー"));
  form.text = std::string(reader.rest());
  return form;
}

void readTag(TagReader& reader, ImageTag& tag) {
  reader.advance();  // ':'
  tag.hasTag = true;
  reader.skipBlanks();
  char letter = reader.peek();
  reader.advance();
  switch (letter) {
    case 'a': tag.transMode = kAlphaMask; break;
    case 'c': tag.transMode = kCopy; break;
    case 'l': tag.transMode = kTopLeftKey; break;
    case 'r': tag.transMode = kTopRightKey; break;
    case '#': {
      const base::Rgb colour = base::splitRgb(static_cast<int32_t>(reader.hexColour()));
      tag.transMode = kExplicitKey;
      tag.keyRed = colour.red;
      tag.keyGreen = colour.green;
      tag.keyBlue = colour.blue;
      break;
    }
    case '!':
      tag.transMode = kExplicitKey;
      tag.keyIndex = reader.number();
      break;
    case 'm':
      // The image is read opaque and gets its alpha from the mask file.
      tag.transMode = kCopy;
      // Stopping at '/' lets a cell group follow, so a mask name cannot contain that character.
      while (!reader.atEnd() && reader.peek() != '/' && reader.peek() != ';') {
        tag.maskFile += reader.peek();
        reader.advance();
      }
      break;
    case 's':
      tag.stringSprite = readStringSprite(reader);
      // Leaves before the search for ';', since the text already took the rest and may itself
      // contain '/' or ';'. fileName stays empty.
      return;
    default:
      break;
  }
  // Characters that open no cell group are skipped, and a later group replaces an earlier one.
  // Without a ';' the file name comes out empty.
  while (!reader.atEnd() && reader.peek() != ';') {
    if (reader.peek() == '/')
      tag.cells = readCellGroup(reader);
    else
      reader.advance();
  }
  reader.advance();  // ';'
  tag.fileName = std::string(reader.rest());
}

}  // namespace

ImageTag parseImageTag(std::string_view specification) {
  ImageTag tag;
  TagReader reader(specification);
  if (reader.peek() == '<') readFilterGroup(reader, tag);
  if (reader.peek() == ':')
    readTag(reader, tag);
  else
    tag.fileName = std::string(reader.rest());
  return tag;
}

}  // namespace torvane::graphics
