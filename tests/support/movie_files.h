#pragma once
// Movies made for tests and benchmarks with the FFmpeg command-line tool: segments of solid
// colour, each a known length, with a tone as their sound.

#include "support/game_folder.h"

#include <string>
#include <vector>

namespace torvane::testing {

struct MovieRecipe {
  std::vector<std::string> colours = {"0xff0000", "0x00ff00"};  // one segment each, 0xRRGGBB
  int segmentMs = 1000;
  int width = 320;
  int height = 240;
  int framesPerSecond = 25;
  bool sound = true;
  std::string videoCodec = "mpeg1video";  // the container follows the file name's extension
};

// The movie file's bytes; `extension` such as "mpg" or "avi".
std::string movieBytes(const MovieRecipe& recipe, const std::string& extension);
// Writes the movie into the game folder.
void writeMovie(GameFolder& game, const std::string& name, const MovieRecipe& recipe = {});

}  // namespace torvane::testing
