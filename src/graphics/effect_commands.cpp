// effect, print, windoweffect, effectblank, effectcut, seteffectspeed, geteffectspeed, and the
// refresh commands repaint and draw.

#include "base/cp932.h"
#include "graphics/compose.h"
#include "graphics/effects.h"
#include "graphics/screen.h"
#include "engine/engine.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"

namespace torvane::graphics {

using base::sjis;
using script::expectComma;
using script::readNumExpr;
using script::scriptError;
using script::skipBlanks;

namespace {

bool takesImage(int kind) {
  return kind == effect_kind::MaskWipe || kind == effect_kind::SoftMask || kind == effect_kind::Plugin;
}

// kind [, duration [, image]]: an instant effect keeps no duration, and only the mask and
// plug-in kinds keep the text.
EffectSlot readEffectDefinition(Engine& engine) {
  EffectSlot slot;
  slot.kind = readNumExpr(engine);
  if (skipBlanks(engine) != ',') return slot;
  expectComma(engine);
  int duration = readNumExpr(engine);
  if (slot.kind != effect_kind::Instant) slot.duration = duration;
  if (skipBlanks(engine) != ',') return slot;
  expectComma(engine);
  std::string image = script::readStrTerm(engine);
  if (takesImage(slot.kind)) slot.image = std::move(image);
  return slot;
}

void effectCommand(Engine& engine) {
  int number = readNumExpr(engine);
  if (number < 2 || number >= kEffectSlotCount)
    scriptError(sjis("effect命令の第一パラメータは2～255です。"), sjis("パラメータエラー"));
  expectComma(engine);
  engine.graphics.effects.slots[static_cast<size_t>(number)] = readEffectDefinition(engine);
}

void windoweffectCommand(Engine& engine) { engine.graphics.effects.windowEffect = readEffectDefinition(engine); }

void printCommand(Engine& engine) { effectTail(engine); }

void effectblankCommand(Engine& engine) { engine.graphics.effects.effect_blank = readNumExpr(engine); }

void effectcutCommand(Engine& engine) { engine.graphics.effects.effect_cut = true; }

void seteffectspeedCommand(Engine& engine) { engine.graphics.effects.effect_speed = readNumExpr(engine); }

void geteffectspeedCommand(Engine& engine) {
  int number = script::readNumericVariable(engine, "geteffectspeedの第一引数は数字変数です。");
  engine.variables.setNum(number, engine.graphics.effects.effect_speed);
  engine.variables.applyLimits();
}

void repaintCommand(Engine& engine) {
  compose(engine);
  showInstantly(engine);
}

void drawCommand(Engine& engine) { paintWindow(engine); }

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"draw", drawCommand},                                 // show the off-screen picture in the window now
    {"effect", effectCommand, kDefinitionOnly},            // define effect number 2-255: kind, duration, mask image
    {"effectblank", effectblankCommand, kDefinitionOnly},  // the pause after every effect, in milliseconds
    {"effectcut", effectcutCommand, kDefinitionOnly},      // while skipping, show effects instantly
    {"geteffectspeed", geteffectspeedCommand},             // get the effect speed setting
    {"print", printCommand},                               // show the changed scene with an effect
    {"repaint", repaintCommand},                           // redraw the whole scene and show it
    {"seteffectspeed", seteffectspeedCommand},             // effects normal (0), twice as fast (1) or instant (2)
    {"windoweffect", windoweffectCommand},                 // the effect for showing and removing the text window
};

}  // namespace
}  // namespace torvane::graphics

namespace torvane::script {

std::span<const CommandRow> effectCommands() { return graphics::kRows; }

}  // namespace torvane::script
