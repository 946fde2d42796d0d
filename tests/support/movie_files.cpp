/*
 * Has FFmpeg generate a movie from solid-colour sources and returns the file's bytes. Each colour
 * becomes one input; a filter joins them in order, and an optional tone as long as the whole
 * picture is added as the last input. The work folder disappears on return, so the bytes are read
 * first.
 */
#include "support/movie_files.h"

#include <stdexcept>

namespace torvane::testing {

std::string movieBytes(const MovieRecipe& recipe, const std::string& extension) {
  GameFolder work;
  std::vector<std::string> arguments = {"-v", "error", "-y"};
  std::string size = std::to_string(recipe.width) + "x" + std::to_string(recipe.height);
  std::string rate = std::to_string(recipe.framesPerSecond);
  std::string seconds = std::to_string(recipe.segmentMs / 1000.0);
  std::string filter;
  for (size_t i = 0; i < recipe.colours.size(); ++i) {
    arguments.insert(arguments.end(),
                     {"-f", "lavfi", "-i", "color=c=" + recipe.colours[i] + ":s=" + size + ":r=" + rate + ":d=" + seconds});
    filter += "[" + std::to_string(i) + "]";
  }
  // Two colours give "[0][1]concat=n=2:v=1:a=0,format=yuv420p[v]", and the label [v] is what the
  // output maps.
  filter += "concat=n=" + std::to_string(recipe.colours.size()) + ":v=1:a=0,format=yuv420p[v]";
  std::string total = std::to_string(recipe.segmentMs / 1000.0 * static_cast<double>(recipe.colours.size()));
  if (recipe.sound)
    arguments.insert(arguments.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + total});
  arguments.insert(arguments.end(), {"-filter_complex", filter, "-map", "[v]", "-c:v", recipe.videoCodec, "-q:v", "2"});
  // Inputs count from 0 and the tone follows the colours, so its index equals their number: 2 for
  // two colours.
  if (recipe.sound) arguments.insert(arguments.end(), {"-map", std::to_string(recipe.colours.size()), "-c:a", "mp2"});
  std::string output = (work.path() / ("movie." + extension)).string();
  arguments.push_back(output);
  // Encoding gets 60 seconds, after which the run is killed; its status of -1 then throws below.
  RunResult run = runProgram("/usr/bin/ffmpeg", arguments, 60);
  if (run.status != 0) throw std::runtime_error("ffmpeg could not make the movie: " + run.standardError);
  return work.readBytes("movie." + extension);
}

void writeMovie(GameFolder& game, const std::string& name, const MovieRecipe& recipe) {
  game.writeBytes(name, movieBytes(recipe, name.substr(name.rfind('.') + 1)));
}

}  // namespace torvane::testing
