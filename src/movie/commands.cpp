// avi, mpegplay, mpegplay2, movie, swf: the movie commands.

#include "engine/engine.h"
#include "graphics/screen.h"
#include "movie/playback.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/lexer.h"

namespace torvane::movie {

namespace {

using script::readNumAfterComma;
using script::readStrTerm;

void aviCommand(Engine& engine) {
  std::string name = readStrTerm(engine);
  bool click = readNumAfterComma(engine) != 0;
  playAvi(engine, name, click);
}

void mpegplayCommand(Engine& engine) {
  std::string name = readStrTerm(engine);
  bool click = readNumAfterComma(engine) != 0;
  playGraphMovie(engine, name, click);
  engine.host.clickFlag = false;
}

void mpegplay2Command(Engine& engine) {
  int variable = script::readNumericVariable(engine, "mpegplay2の第一引数は数字変数です。");
  script::expectComma(engine);
  std::string name = readStrTerm(engine);
  bool click = readNumAfterComma(engine) != 0;
  engine.variables.setNum(variable, playGraphMovie(engine, name, click) ? 1 : 0);
}

void movieCommand(Engine& engine) {
  playMovie(engine);
  graphics::paintWindow(engine);
  engine.host.clickFlag = false;
}

// Flash movies are not played; what follows runs as usual.
void swfCommand(Engine&) {}

using script::namesFile;

constexpr script::CommandRow kRows[] = {
    {"avi", aviCommand, namesFile(0)},              // plays an AVI movie, optionally ended by a click
    {"movie", movieCommand, namesFile(0)},          // plays a movie with options (click, loop, async, pos), or stops it
    {"mpegplay", mpegplayCommand, namesFile(0)},    // plays a movie over the whole screen
    {"mpegplay2", mpegplay2Command, namesFile(1)},  // the same, telling whether it could play
    {"swf", swfCommand},                            // reads nothing, does nothing
};

}  // namespace

}  // namespace torvane::movie

namespace torvane::script {

std::span<const CommandRow> movieCommands() { return movie::kRows; }

}  // namespace torvane::script
