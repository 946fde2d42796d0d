// bg, bgalia, ld, cl, tal, humanpos, humanz, humanorder, lsp, lsph, csp, vsp, msp, amsp, cell,
// allsphide, allspresume, getspsize: the commands that change the scene. They change the
// records and the DirtyRect; only an effect tail brings the change to the screen.

#include "base/cp932.h"
#include "base/rgb.h"
#include "graphics/draw.h"
#include "graphics/effects.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "graphics/window_layer.h"
#include "engine/engine.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"

#include <malloc.h>

#include <algorithm>

namespace torvane::graphics {

using base::sjis;
using script::expectComma;
using script::readNumExpr;
using script::readStrTerm;
using script::scriptError;
using script::skipBlanks;

void loadBackgroundImage(Engine& engine, const std::string& name) {
  GraphicsState& graphics = engine.graphics;
  Surface& background = graphics.background;
  graphics.bg_name = name;
  background.spec.clear();  // always a fresh load: the surface may hold a centred copy
  load_image(engine, background, name);
  background.trans_mode = kCopy;
  // The background is copied into every compose: a paletted picture is turned into the screen's
  // format once here rather than looked up pixel by pixel every frame.
  convert_to_truecolour(background);
  const int width = engine.script.screenWidth, height = engine.script.screenHeight;
  const int imageWidth = cell_width(background), imageHeight = background.height;
  if (!background.hasImage() || (imageWidth == width && imageHeight == height)) return;
  Surface& work = graphics.effect;
  fill(work, 0, 0, 0);
  copyToTruecolour(background, 0, 0, imageWidth, imageHeight, work, width / 2 - imageWidth / 2,
                     height / 2 - imageHeight / 2);
  create_blank(background, width, height, 24);
  background.trans_mode = kCopy;
  background.cell_count = 1;
  background.cell = 0;
  if (background.hasImage() && work.pixels.size() == background.pixels.size()) background.pixels = work.pixels;
}

namespace {

// Tests for an optional argument. The comma is consumed only when present, so without one the
// cursor is left where the next command can begin.
bool commaFollows(Engine& engine) {
  if (skipBlanks(engine) != ',') return false;
  expectComma(engine);
  return true;
}

// ---- background ----

void recreateBackground(Engine& engine) {
  // A colour background takes the size of the bgalia rectangle while one is set. Only x decides
  // that: x = -1 brings back the full screen size whatever w and h hold.
  const BackgroundArea& area = engine.graphics.sceneSettings.bg_area;
  if (area.on()) create_blank(engine.graphics.background, area.w, area.h, 24);
  else create_blank(engine.graphics.background, engine.script.screenWidth, engine.script.screenHeight, 24);
}

void fillBackground(Engine& engine, int32_t colour) {
  const base::Rgb rgb = base::splitRgb(colour);
  fill(engine.graphics.background, rgb.red, rgb.green, rgb.blue);
}

void bgCommand(Engine& engine) {
  eraseWindow(engine);
  GraphicsState& graphics = engine.graphics;
  script::ScriptState& script = engine.script;
  unsigned char first = skipBlanks(engine);
  if (first == '"') {
    loadBackgroundImage(engine, readStrTerm(engine));
  } else {
    recreateBackground(engine);
    if (first == '#') {
      graphics.bg_name = script.buffer.substr(static_cast<size_t>(script.cursor), 7);
      fillBackground(engine, script::readColourAtHash(engine));
    } else {
      int start = script.cursor;
      std::string word = script::readToken(engine);
      if (word == "black" || word == "white") {
        graphics.bg_name = word;
        fillBackground(engine, word == "black" ? 0x000000 : 0xFFFFFF);
      } else {
        script.cursor = start;
        loadBackgroundImage(engine, readStrTerm(engine));
      }
    }
  }
  for (CharacterSlot& character : graphics.characters) {
    character.name.clear();
    release(character.surface);
  }
  dirtyAddScreen(engine);
  expectComma(engine);
  effectTail(engine);
}

// Only stores the rectangle; no area is marked and no effect runs. All four numbers are read even
// when x is -1.
void bgaliaCommand(Engine& engine) {
  BackgroundArea& area = engine.graphics.sceneSettings.bg_area;
  area.x = readNumExpr(engine);
  expectComma(engine);
  area.y = readNumExpr(engine);
  expectComma(engine);
  area.w = readNumExpr(engine);
  expectComma(engine);
  area.h = readNumExpr(engine);
}

// ---- standing characters ----

// The slot a position letter names: l, c, r (and a for all, where allowed); -1 for others.
constexpr int kAllCharacters = 3;

// Accepts a string term or a bare letter. The result for "a" is 3, one past the last character
// slot, so callers must rule it out before indexing; ld and tal treat it like an unknown letter.
int readCharacterLetter(Engine& engine) {
  unsigned char first = skipBlanks(engine);
  std::string letter = first == '"' || first == '$' ? readStrTerm(engine) : script::readToken(engine);
  if (letter == "l" || letter == "L") return kCharacterLeft;
  if (letter == "c" || letter == "C") return kCharacterCentre;
  if (letter == "r" || letter == "R") return kCharacterRight;
  if (letter == "a" || letter == "A") return kAllCharacters;
  return -1;
}

void eraseWindowForCharacters(Engine& engine) {
  if (!keepWindowForCharacters(engine)) eraseWindow(engine);
}

void addCharacterArea(Engine& engine, int slot) {
  if (engine.graphics.characters[static_cast<size_t>(slot)].surface.hasImage()) dirtyAddCharacter(engine, slot);
}

void ldCommand(Engine& engine) {
  int slot = readCharacterLetter(engine);
  expectComma(engine);
  std::string name = readStrTerm(engine);
  expectComma(engine);
  eraseWindowForCharacters(engine);
  if (slot >= 0 && slot < kAllCharacters) {
    CharacterSlot& character = engine.graphics.characters[static_cast<size_t>(slot)];
    const SceneSettings& settings = engine.graphics.sceneSettings;
    addCharacterArea(engine, slot);
    character.name = name;
    load_image(engine, character.surface, name);
    character.x = settings.char_centre_x[static_cast<size_t>(slot)] - cell_width(character.surface) / 2;
    character.y = settings.characterBaseline - character.surface.height;
    addCharacterArea(engine, slot);
  }
  effectTail(engine);
}

// The area must be marked before the release, because addCharacterArea skips a slot that has no
// image.
void clearCharacter(Engine& engine, int slot) {
  CharacterSlot& character = engine.graphics.characters[static_cast<size_t>(slot)];
  addCharacterArea(engine, slot);
  release(character.surface);
  character.name.clear();
}

void clCommand(Engine& engine) {
  int slot = readCharacterLetter(engine);
  expectComma(engine);
  eraseWindowForCharacters(engine);
  if (slot == kAllCharacters) {
    for (int each : {kCharacterLeft, kCharacterCentre, kCharacterRight}) clearCharacter(engine, each);
  } else if (slot >= 0) {
    clearCharacter(engine, slot);
  }
  effectTail(engine);
}

void talCommand(Engine& engine) {
  int slot = readCharacterLetter(engine);
  expectComma(engine);
  int alpha = readNumExpr(engine);
  expectComma(engine);
  eraseWindowForCharacters(engine);
  if (slot >= 0 && slot < kAllCharacters) {
    engine.graphics.characters[static_cast<size_t>(slot)].surface.alpha = std::clamp(alpha, 0, 255);
    addCharacterArea(engine, slot);
  }
  effectTail(engine);
}

// Changes just the stored centre lines. A character already standing keeps the x that ld worked
// out for it.
void humanposCommand(Engine& engine) {
  auto& centres = engine.graphics.sceneSettings.char_centre_x;
  for (size_t slot = 0; slot < centres.size(); ++slot) {
    if (slot > 0) expectComma(engine);
    centres[slot] = readNumExpr(engine);
  }
}

void humanzCommand(Engine& engine) {
  int value = readNumExpr(engine);
  // scriptError does not return, so a value outside the range is never stored.
  if (value < 0 || value > 999) scriptError(sjis("humanz指定が範囲外です。"), sjis("エラー"));
  engine.graphics.sceneSettings.humanz = value;
}

void humanorderCommand(Engine& engine) {
  engine.graphics.sceneSettings.humanorder = readStrTerm(engine);
  expectComma(engine);
  dirtyAddScreen(engine);
  effectTail(engine);
}

// ---- sprites ----

bool isLayerName(const std::string& name) { return !name.empty() && name[0] == '*'; }

// A layer sprite may draw anywhere, so its area is the whole screen.
void addSpriteArea(Engine& engine, int number) {
  const SpriteSlot* sprite = spriteAt(engine, number);
  if (!sprite) return;
  if (isLayerName(sprite->name)) dirtyAddScreen(engine);
  else dirty_add_sprite(engine, number);
}

enum class Shown { Visible, Hidden };

// Shared by lsp and lsph, which differ in the visible flag and in whether the new area is marked.
void loadSprite(Engine& engine, Shown shown) {
  int number = readNumExpr(engine);
  expectComma(engine);
  std::string name = readStrTerm(engine);
  int x = 0, y = 0;
  bool layer = isLayerName(name);
  // A name starting with '*' has no position arguments, so the next comma, if there is one,
  // already introduces the alpha value.
  if (!layer) {
    expectComma(engine);
    x = readNumExpr(engine);
    expectComma(engine);
    y = readNumExpr(engine);
  }
  std::optional<int> alpha;
  if (commaFollows(engine)) alpha = readNumExpr(engine);
  eraseWindow(engine);
  // Numbers outside 0 … 999 name no sprite: the command changes nothing.
  SpriteSlot* sprite = spriteAt(engine, number);
  if (!sprite) return;
  // The old area depends on the old name, position and image, so it is marked before any of them
  // is overwritten. This also makes a visible sprite disappear when lsph replaces it.
  if (!sprite->name.empty() && sprite->visible) addSpriteArea(engine, number);
  sprite->name = name;
  if (!layer) {
    sprite->x = x;
    sprite->y = y;
  }
  load_image(engine, sprite->surface, name);
  noteSpriteImage(engine, number);
  sprite->visible = shown == Shown::Visible ? 1 : 0;
  // Set after load_image, which works on the same surface. Without the argument, the value found
  // there after loading stands.
  if (alpha) sprite->surface.alpha = *alpha;
  if (shown == Shown::Visible) addSpriteArea(engine, number);
}

void lspCommand(Engine& engine) { loadSprite(engine, Shown::Visible); }
void lsphCommand(Engine& engine) { loadSprite(engine, Shown::Hidden); }

// The slot is used without a null check, so the number must name an existing one; both calls in
// csp ensure that. The area is marked while name and image are still there.
void clearSprite(Engine& engine, int number) {
  SpriteSlot& sprite = *spriteAt(engine, number);
  if (sprite.visible) addSpriteArea(engine, number);
  sprite.name.clear();
  release(sprite.surface);
}

void cspCommand(Engine& engine) {
  int number = readNumExpr(engine);
  eraseWindow(engine);
  if (number == -1) {
    for (int each = 0; each < kSpriteCount; ++each) {
      SpriteSlot& sprite = engine.graphics.sprites[static_cast<size_t>(each)];
      if (sprite.name.empty()) continue;
      clearSprite(engine, each);
      // Moved away only after clearSprite has used the position to mark the area. Deleting a
      // single sprite leaves its x and y as they were.
      sprite.x = -1000;
      sprite.y = -1000;
    }
  } else if (SpriteSlot* sprite = spriteAt(engine, number); sprite && !sprite->name.empty()) {
    clearSprite(engine, number);
  }
  // Asks the C library to hand freed heap memory back to the system, as deleted images can be
  // large. It runs even when nothing was deleted.
  malloc_trim(0);
}

void vspCommand(Engine& engine) {
  int number = readNumExpr(engine);
  expectComma(engine);
  int visible = readNumExpr(engine);
  eraseWindow(engine);
  SpriteSlot* sprite = spriteAt(engine, number);
  // An undefined sprite or an unchanged flag marks nothing, which avoids a needless redraw.
  if (!sprite || sprite->name.empty() || sprite->visible == visible) return;
  sprite->visible = visible;
  // One mark serves both showing and hiding, because the image and position stay in place either
  // way.
  addSpriteArea(engine, number);
}

// Stops the script with an error for an undefined sprite, where lsp, csp and vsp quietly ignore
// the number. The returned reference is therefore to a slot with a name.
SpriteSlot& namedSprite(Engine& engine, int number) {
  SpriteSlot* sprite = spriteAt(engine, number);
  if (!sprite || sprite->name.empty())
    scriptError(sjis("定義されていないスプライト" + std::to_string(number) + "を使おうとしました。"), sjis("エラー"));
  return *sprite;
}

enum class Move { Relative, Absolute };

void moveSprite(Engine& engine, Move move) {
  int number = readNumExpr(engine);
  expectComma(engine);
  int x = readNumExpr(engine);
  expectComma(engine);
  int y = readNumExpr(engine);
  std::optional<int> alpha;
  if (commaFollows(engine)) alpha = readNumExpr(engine);
  eraseWindow(engine);
  SpriteSlot& sprite = namedSprite(engine, number);
  // Marked before and after the move: the first area uncovers what was behind the sprite, the
  // second draws it in its new place.
  if (sprite.visible) addSpriteArea(engine, number);
  sprite.x = move == Move::Relative ? sprite.x + x : x;
  sprite.y = move == Move::Relative ? sprite.y + y : y;
  if (sprite.visible) addSpriteArea(engine, number);
  if (!alpha) return;
  // msp adds to the present alpha, with -1 counting as 255, so -55 on such a sprite gives 200.
  // amsp starts from 0, which makes its argument the new value. Both results are limited to 0-255.
  int base = move == Move::Absolute ? 0 : sprite.surface.alpha == -1 ? 255 : sprite.surface.alpha;
  sprite.surface.alpha = std::clamp(base + *alpha, 0, 255);
}

void mspCommand(Engine& engine) { moveSprite(engine, Move::Relative); }
void amspCommand(Engine& engine) { moveSprite(engine, Move::Absolute); }

void cellCommand(Engine& engine) {
  int number = readNumExpr(engine);
  expectComma(engine);
  int cell = readNumExpr(engine);
  SpriteSlot* sprite = spriteAt(engine, number);
  if (!sprite) return;
  sprite->surface.cell = cell;
  // The clock is restarted together with the cell, so the new cell is stamped with the moment it
  // was chosen.
  sprite->surface.anim_clock = engine.platform.milliseconds();
  if (!sprite->name.empty() && sprite->visible) addSpriteArea(engine, number);
}

void allsphideCommand(Engine& engine) {
  engine.graphics.sceneSettings.sprites_hidden = true;
  dirtyAddScreen(engine);
}

void allspresumeCommand(Engine& engine) {
  engine.graphics.sceneSettings.sprites_hidden = false;
  dirtyAddScreen(engine);
}

void getspsizeCommand(Engine& engine) {
  int number = readNumExpr(engine);
  expectComma(engine);
  // Yields the number of the variable, not its value; the results are written there once all
  // arguments have been read.
  int width = script::readNumericVariable(engine, "getspsizeの第ニ引数は数字変数です。");
  expectComma(engine);
  int height = script::readNumericVariable(engine, "getspsizeの第三引数は数字変数です。");
  std::optional<int> count;
  if (commaFollows(engine)) count = script::readNumericVariable(engine, "getspsizeの第四引数は数字変数です。");
  // Stands in for a number that has no slot, so the script gets the measurements of an empty
  // surface instead of an error.
  static const Surface kNoImage;
  const SpriteSlot* sprite = spriteAt(engine, number);
  const Surface& surface = sprite ? sprite->surface : kNoImage;
  // The width is that of one cell, not of the whole image, which may hold several cells side by
  // side.
  engine.variables.setNum(width, cell_width(surface));
  engine.variables.setNum(height, surface.height);
  if (count) engine.variables.setNum(*count, surface.cell_count);
  engine.variables.applyLimits();
}

using script::kDefinitionOnly;
using script::namesImage;

constexpr script::CommandRow kRows[] = {
    {"allsphide", allsphideCommand},                 // hide every sprite
    {"allspresume", allspresumeCommand},             // show the sprites again after allsphide
    {"amsp", amspCommand},                           // move a sprite to a position (and set its transparency)
    {"bg", bgCommand, namesImage(0)},                // change the background: a colour, black, white or an image
    {"bgalia", bgaliaCommand, kDefinitionOnly},      // show the background only in a rectangle of the screen
    {"cell", cellCommand},                           // show another cell of a sprite
    {"cl", clCommand},                               // remove a standing character (or all three)
    {"csp", cspCommand},                             // delete a sprite (or all of them with -1)
    {"getspsize", getspsizeCommand},                 // get a sprite's width, height and number of cells
    {"humanorder", humanorderCommand},               // which standing character is in front of which
    {"humanpos", humanposCommand, kDefinitionOnly},  // the centre lines of the left, centre and right characters
    {"humanz", humanzCommand, kDefinitionOnly},      // sprites above this number go behind the characters
    {"ld", ldCommand, namesImage(1)},                // put a standing character at the left, centre or right
    {"lsp", lspCommand, namesImage(1)},              // load a sprite and show it
    {"lsph", lsphCommand, namesImage(1)},            // load a sprite, hidden
    {"msp", mspCommand},                             // move a sprite by an offset (and change its transparency)
    {"tal", talCommand},                             // set a standing character's transparency
    {"vsp", vspCommand},                             // show or hide a sprite
};

}  // namespace
}  // namespace torvane::graphics

namespace torvane::script {

// The span refers to a constant array with static storage, so it stays valid for the whole run.
std::span<const CommandRow> sceneCommands() { return graphics::kRows; }

}  // namespace torvane::script
