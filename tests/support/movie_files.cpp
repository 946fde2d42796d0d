#include "support/movie_files.h"

#include <stdexcept>

namespace torvane::testing {

std::string movieBytes(const MovieSpec& spec, const std::string& extension) {
  GameFolder work;
  std::vector<std::string> arguments = {"-v", "error", "-y"};
  std::string size = std::to_string(spec.width) + "x" + std::to_string(spec.height);
  std::string rate = std::to_string(spec.framesPerSecond);
  std::string seconds = std::to_string(spec.segmentMs / 1000.0);
  std::string filter;
  for (size_t i = 0; i < spec.colours.size(); ++i) {
    arguments.insert(arguments.end(),
                     {"-f", "lavfi", "-i", "color=c=" + spec.colours[i] + ":s=" + size + ":r=" + rate + ":d=" + seconds});
    filter += "[" + std::to_string(i) + "]";
  }
  filter += "concat=n=" + std::to_string(spec.colours.size()) + ":v=1:a=0,format=yuv420p[v]";
  std::string total = std::to_string(spec.segmentMs / 1000.0 * static_cast<double>(spec.colours.size()));
  if (spec.sound)
    arguments.insert(arguments.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + total});
  arguments.insert(arguments.end(), {"-filter_complex", filter, "-map", "[v]", "-c:v", spec.videoCodec, "-q:v", "2"});
  if (spec.sound) arguments.insert(arguments.end(), {"-map", std::to_string(spec.colours.size()), "-c:a", "mp2"});
  std::string output = (work.path() / ("movie." + extension)).string();
  arguments.push_back(output);
  RunResult run = runProgram("/usr/bin/ffmpeg", arguments, 60);
  if (run.status != 0) throw std::runtime_error("ffmpeg could not make the movie: " + run.standardError);
  return work.readBytes("movie." + extension);
}

void writeMovie(GameFolder& game, const std::string& name, const MovieSpec& spec) {
  game.writeBytes(name, movieBytes(spec, name.substr(name.rfind('.') + 1)));
}

}  // namespace torvane::testing
