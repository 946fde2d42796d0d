// setfont, spfont.

#include "engine/engine.h"
#include "script/command_table.h"
#include "script/lexer.h"

namespace torvane::text {
namespace {

void setfontCommand(Engine& engine) { engine.fonts.defaultTextFace = script::readStrTerm(engine); }

void spfontCommand(Engine& engine) {
  SpriteFont font;
  font.given = true;
  font.face = script::readStrTerm(engine);
  script::expectComma(engine);
  font.width = script::readNumExpr(engine);
  script::expectComma(engine);
  font.height = script::readNumExpr(engine);
  script::expectComma(engine);
  font.pitchX = script::readNumExpr(engine) + font.width;
  script::expectComma(engine);
  font.pitchY = script::readNumExpr(engine) + font.height;
  script::expectComma(engine);
  font.bold = script::readNumExpr(engine);
  script::expectComma(engine);
  font.shadow = script::readNumExpr(engine);
  engine.fonts.spriteFont = font;
}

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"setfont", setfontCommand},                 // the face of the text from the next page on
    {"spfont", spfontCommand, kDefinitionOnly},  // the font of string sprites: face, size, spacing, bold, shadow
};

}  // namespace
}  // namespace torvane::text

namespace torvane::script {
std::span<const CommandRow> fontCommands() { return text::kRows; }
}  // namespace torvane::script
