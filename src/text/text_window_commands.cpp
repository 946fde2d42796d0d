// setwindow, setwindow2, setwindow3, textclear, texton, textoff, textshow, texthide, textmode,
// erasetextwindow, windowback, windowchip, locate, indent, linepage, linepage2, tateyoko,
// underline, shadedistance, zenkakko, noteraseman, mode_lumeto, mode_vyra.

#include "base/cp932.h"
#include "base/wrap.h"
#include "graphics/compose.h"
#include "graphics/effects.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "engine/engine.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"
#include "text/text_log.h"
#include "text/text_window.h"

namespace torvane::text {

void setChipsVisible(Engine& engine, int visible) {
  for (int number : engine.text.windowChips) {
    if (graphics::SpriteSlot* sprite = graphics::spriteAt(engine, number)) {
      sprite->visible = visible;
      graphics::dirty_add_sprite(engine, number);
    }
  }
}

namespace {

using base::sjis;
using script::expectComma;
using script::readNumExpr;

// `#rrggbb`, or false when something else stands there.
bool readColourArgument(Engine& engine, int32_t& colour) {
  if (script::skipBlanks(engine) != '#') return false;
  colour = script::readColourAtHash(engine);
  return true;
}

void loadWindowImage(Engine& engine, const std::string& specification) {
  TextState& text = engine.text;
  text.windowColour = -1;
  text.windowImageFile = specification.substr(0, 255);
  text.windowImage = {};
  graphics::load_image(engine, text.windowImage, text.windowImageFile);
}

void setWindow(Engine& engine, bool keepLog) {
  TextState& text = engine.text;
  const int eraseMode = text.eraseMode;
  text.eraseMode = 1;
  eraseWindow(engine);
  text.eraseMode = eraseMode;
  newPage(engine);
  if (!keepLog) clearLog(engine);
  text.textLeft = readNumExpr(engine);
  text.textTop = script::readNumAfterComma(engine);
  const int chars = script::readNumAfterComma(engine);
  const int lines = script::readNumAfterComma(engine);
  if (chars < 0 || lines < 0) script::scriptError(sjis("setwindowの縦横文字数指定が間違っています。"), sjis("エラー"));
  text.charsPerLine = chars;
  text.lineCount = lines;
  text.fontWidth = script::readNumAfterComma(engine);
  text.fontHeight = script::readNumAfterComma(engine);
  text.pitchX = base::wrap32(int64_t{script::readNumAfterComma(engine)} + text.fontWidth);
  text.pitchY = base::wrap32(int64_t{script::readNumAfterComma(engine)} + text.fontHeight);
  text.textSpeed = script::readNumAfterComma(engine);
  text.bold = script::readNumAfterComma(engine) != 0;
  text.shadow = script::readNumAfterComma(engine) != 0;
  expectComma(engine);
  int32_t colour = 0;
  if (readColourArgument(engine, colour)) {
    text.windowColour = colour;
    text.windowImage = {};
    text.windowImageFile.clear();
    text.windowLeft = script::readNumAfterComma(engine);
    text.windowTop = script::readNumAfterComma(engine);
    text.windowRight = script::readNumAfterComma(engine);
    text.windowBottom = script::readNumAfterComma(engine);
  } else {
    loadWindowImage(engine, script::readStrTerm(engine));
    text.windowLeft = script::readNumAfterComma(engine);
    text.windowTop = script::readNumAfterComma(engine);
    text.windowRight = base::wrap32(int64_t{text.windowLeft} + graphics::cell_width(text.windowImage) - 1);
    text.windowBottom = base::wrap32(int64_t{text.windowTop} + text.windowImage.height - 1);
  }
  engine.hooks.loop.present(engine);
}

void setwindowCommand(Engine& engine) { setWindow(engine, false); }

void setwindow3Command(Engine& engine) { setWindow(engine, true); }

void setwindow2Command(Engine& engine) {
  TextState& text = engine.text;
  engine.graphics.display.layerVisible = false;
  text.shown = false;
  graphics::dirty_add(engine, text.windowLeft, text.windowTop, text.windowRight, text.windowBottom);
  graphics::show_dirty(engine);
  int32_t colour = 0;
  if (readColourArgument(engine, colour)) {
    text.windowColour = colour;
    text.windowImage = {};
    text.windowImageFile.clear();
  } else {
    loadWindowImage(engine, script::readStrTerm(engine));
  }
  drawWindowLayer(engine, engine.graphics.scene, nullptr, true);
  engine.graphics.display.layerVisible = true;
  text.shown = true;
  graphics::dirty_add(engine, text.windowLeft, text.windowTop, text.windowRight, text.windowBottom);
  const graphics::DirtyRect dirty = engine.graphics.sceneSettings.dirty;
  graphics::showInstantly(engine, graphics::ClipRect{dirty.left, dirty.top, dirty.right, dirty.bottom});
  engine.hooks.loop.present(engine);
}


void textoffCommand(Engine& engine) {
  TextState& text = engine.text;
  setChipsVisible(engine, 0);
  const int eraseMode = text.eraseMode;
  text.eraseMode = 1;
  eraseWindow(engine);
  text.eraseMode = eraseMode;
}

void textonCommand(Engine& engine) {
  const TextState& text = engine.text;
  setChipsVisible(engine, 1);
  engine.graphics.display.layerVisible = true;
  graphics::compose(engine);
  const graphics::EffectSlot& effect = engine.graphics.effects.windowEffect;
  graphics::run_effect(engine, effect.kind, effect.duration, effect.image,
                       graphics::ClipRect{text.windowLeft, text.windowTop, base::saturatingAdd(text.windowRight, 1),
                                          base::saturatingAdd(text.windowBottom, 1)});
}

// Unlike a page wait, clearing the window leaves a skip to the end of the page in force.
void textclearCommand(Engine& engine) {
  commitLogPage(engine);
  const bool skipToPageEnd = engine.text.skipToPageEnd;
  newPage(engine);
  engine.text.skipToPageEnd = skipToPageEnd;
}

void textmodeCommand(Engine& engine) {
  const int mode = readNumExpr(engine);
  if (engine.text.shown) eraseWindow(engine);
  engine.text.textMode = mode;
}

void setTextHidden(Engine& engine, bool hidden) {
  engine.text.textHidden = hidden;
  refreshWindowRect(engine, 1, engine.graphics.effects.windowEffect);
}

void texthideCommand(Engine& engine) { setTextHidden(engine, true); }

void textshowCommand(Engine& engine) { setTextHidden(engine, false); }

void erasetextwindowCommand(Engine& engine) {
  const int mode = readNumExpr(engine);
  engine.text.eraseMode = mode == 2 ? 1 : mode;
  engine.text.keepForCharacters = mode == 2;
}

void windowbackCommand(Engine& engine) { engine.graphics.display.windowBack = true; }

// The list has room for 1000 chips; further ones are ignored rather than overrunning it.
void windowchipCommand(Engine& engine) {
  const int number = readNumExpr(engine);
  if (engine.text.windowChips.size() < 1000) engine.text.windowChips.push_back(number);
}

void shadedistanceCommand(Engine& engine) {
  TextState& text = engine.text;
  text.shadowDX = readNumExpr(engine);
  text.shadowDY = script::readNumAfterComma(engine);
  text.shadowOffsetSet = true;
}

void tateyokoCommand(Engine& engine) {
  TextState& text = engine.text;
  text.verticalSetting = readNumExpr(engine);
  if (text.column == 0 && text.line == 0) text.vertical = text.verticalSetting != 0;
}

void linepageCommand(Engine& engine) { engine.text.linePageMode |= kLinePageEveryLine; }

void linepage2Command(Engine& engine) {
  engine.text.linePageMode |= kLinePageNearEnd;
  engine.text.pageMarginLines = readNumExpr(engine);
}

void zenkakkoCommand(Engine& engine) { engine.text.nameBrackets = true; }

void indentCommand(Engine& engine) { engine.text.indent = readNumExpr(engine); }

void locateCommand(Engine& engine) {
  engine.text.column = readNumExpr(engine);
  engine.text.line = script::readNumAfterComma(engine);
}

void underlineCommand(Engine& engine) { engine.graphics.sceneSettings.characterBaseline = readNumExpr(engine); }

void noteraseman(Engine& engine) { engine.graphics.display.keepCharactersOnHide = true; }

void modeLumetoCommand(Engine& engine) { engine.text.noMouseNudge = true; }

void modeVyraCommand(Engine& engine) { engine.text.hideOverlaysOnErase = true; }

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"erasetextwindow", erasetextwindowCommand},  // whether scene changes take the window away (2: not for characters)
    {"indent", indentCommand},                    // full-width cells skipped after an automatic line break
    {"linepage", linepageCommand, kDefinitionOnly},    // a page wait at the end of every line
    {"linepage2", linepage2Command, kDefinitionOnly},  // a click wait after every line, a page wait near the page end
    {"locate", locateCommand},                         // put the text cursor at this column and line
    {"mode_lumeto", modeLumetoCommand, kDefinitionOnly},  // waits no longer nudge the mouse when they start
    {"mode_vyra", modeVyraCommand, kDefinitionOnly},  // the right-click erase also hides bars, numbers and sprites 0-9
    {"noteraseman", noteraseman, kDefinitionOnly},    // hiding all sprites leaves the standing characters
    {"setwindow", setwindowCommand},                  // the whole text window: position, font, speed, background
    {"setwindow2", setwindow2Command},                // only the window's background
    {"setwindow3", setwindow3Command},                // as setwindow, keeping the text log
    {"shadedistance", shadedistanceCommand, kDefinitionOnly},  // where the text shadow falls
    {"tateyoko", tateyokoCommand},                       // vertical (1) or horizontal (0) writing from the next page
    {"textclear", textclearCommand},                     // clear the text of the window
    {"texthide", texthideCommand},                       // keep the window but hide its text
    {"textmode", textmodeCommand},                       // 0 forbids text and the window
    {"textoff", textoffCommand},                         // take the window off the screen
    {"texton", textonCommand},                           // bring the window back with its text
    {"textshow", textshowCommand},                       // show the window's text again
    {"underline", underlineCommand, kDefinitionOnly},    // the line standing characters stand on
    {"windowback", windowbackCommand, kDefinitionOnly},  // the window goes below the upper sprites
    {"windowchip", windowchipCommand, kDefinitionOnly},  // a sprite that comes and goes with the window
    {"zenkakko", zenkakkoCommand, kDefinitionOnly},      // 【name】 lines call the pre-text subroutine
};

}  // namespace
}  // namespace torvane::text

namespace torvane::script {
std::span<const CommandRow> textWindowCommands() { return text::kRows; }
}  // namespace torvane::script
