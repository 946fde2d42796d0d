#pragma once
// What the movie decoder module (torvane-movie.so, the one part of the program that links
// FFmpeg) gives the program: one table of functions over its opaque streams. The name carries
// the table's version, so a module of another version is refused rather than called.

#include "movie/movie_decoder.h"

namespace torvane::movie {

struct MovieCodec {
  MovieDecoder::Streams* (*open)(const std::filesystem::path& path, int width, int height, SoundFormat format,
                                 std::string& failure);
  MovieDecoder::Streams* (*openMemory)(std::span<const uint8_t> bytes, int width, int height, SoundFormat format,
                                       std::string& failure);
  void (*close)(MovieDecoder::Streams* streams);
  DecodedItem (*next)(MovieDecoder::Streams& streams);
  bool (*hasVideo)(const MovieDecoder::Streams& streams);
  bool (*hasSound)(const MovieDecoder::Streams& streams);
};

inline constexpr const char* kMovieModule = "torvane-movie";
inline constexpr const char* kMovieCodecSymbol = "torvaneMovieCodecV1";

}  // namespace torvane::movie
