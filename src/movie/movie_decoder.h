#pragma once
// One movie file read through FFmpeg: its pictures scaled to a chosen size as 24-bit BGR rows
// (top row first), its sound resampled to 16-bit interleaved PCM. Nothing here knows the
// engine; a damaged file ends the stream or is refused when opened, never more. The decoding
// lives in the movie module, loaded at the first movie; without it every open fails and says so.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace torvane::movie {

struct MovieCodec;

struct SoundFormat {
  int sampleRate = 44100;
  int channels = 2;
};

struct VideoFrame {
  int64_t startMs = 0;
  int64_t endMs = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;  // width * 3 bytes a row, top row first
};

struct SoundChunk {
  int64_t startMs = 0;
  std::vector<int16_t> samples;  // interleaved, in the decoder's sound format
};

struct EndOfMovie {};

using DecodedItem = std::variant<VideoFrame, SoundChunk, EndOfMovie>;

class MovieDecoder {
 public:
  // Opens the file; nothing, with the reason in `failure`, when it holds no stream FFmpeg can
  // decode. `width` × `height` is the size pictures are scaled to (nothing is scaled when
  // either is 0 or less, but frames still come, for their times).
  static std::unique_ptr<MovieDecoder> open(const std::filesystem::path& path, int width, int height,
                                            SoundFormat format, std::string& failure);
  // The same over bytes in memory (kept by the caller while the decoder lives).
  static std::unique_ptr<MovieDecoder> openMemory(std::span<const uint8_t> bytes, int width, int height,
                                                  SoundFormat format, std::string& failure);
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  // The next picture or piece of sound in file order; EndOfMovie at the end or at damage that
  // stops the stream.
  DecodedItem next();
  bool hasVideo() const;
  bool hasSound() const;

  struct Streams;

 private:
  MovieDecoder(const MovieCodec& codec, Streams* streams);
  const MovieCodec& codec_;
  Streams* streams_;  // the module's, given back to it when the decoder ends
};

}  // namespace torvane::movie
