/*
 * Forwards each decoder call through a function table looked up by name in a separately loaded
 * module. Both opens fetch the table, let it create the streams, and wrap them in a
 * `MovieDecoder`. Without a table or streams they return null, with the reason in `failure`.
 */
#include "movie/movie_decoder.h"

#include "movie/codec_module.h"
#include "platform/modules.h"

namespace torvane::movie {
namespace {

// Loaded at the first movie; most games never play one.
const MovieCodec* codec(std::string& failure) {
  void* table = platform::moduleSymbol(kMovieModule, kMovieCodecSymbol, failure);
  if (!table) failure = "no movie decoder: " + failure;
  return static_cast<const MovieCodec*>(table);
}

}  // namespace

// `codec_` refers to the module's own table, so the module must stay loaded while a decoder lives.
MovieDecoder::MovieDecoder(const MovieCodec& codec, Streams* streams) : codec_(codec), streams_(streams) {}
// The module allocated the streams, so it also deletes them. They are never null here, since both
// opens check first.
MovieDecoder::~MovieDecoder() { codec_.close(streams_); }

std::unique_ptr<MovieDecoder> MovieDecoder::open(const std::filesystem::path& path, int width, int height,
                                                 SoundFormat format, std::string& failure) {
  const MovieCodec* movieCodec = codec(failure);
  Streams* streams = movieCodec ? movieCodec->open(path, width, height, format, failure) : nullptr;
  return streams ? std::unique_ptr<MovieDecoder>(new MovieDecoder(*movieCodec, streams)) : nullptr;
}

std::unique_ptr<MovieDecoder> MovieDecoder::openMemory(std::span<const uint8_t> bytes, int width, int height,
                                                       SoundFormat format, std::string& failure) {
  const MovieCodec* movieCodec = codec(failure);
  Streams* streams = movieCodec ? movieCodec->openMemory(bytes, width, height, format, failure) : nullptr;
  return streams ? std::unique_ptr<MovieDecoder>(new MovieDecoder(*movieCodec, streams)) : nullptr;
}

DecodedItem MovieDecoder::next() { return codec_.next(*streams_); }
bool MovieDecoder::hasVideo() const { return codec_.hasVideo(*streams_); }
bool MovieDecoder::hasSound() const { return codec_.hasSound(*streams_); }

}  // namespace torvane::movie
