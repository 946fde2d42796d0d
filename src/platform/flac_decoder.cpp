/*
 * Decodes a FLAC stream held in memory to interleaved 16-bit samples. libFLAC pulls bytes and
 * hands back metadata, frames and errors through callbacks, which share one DecodeState passed as
 * their data pointer. The callbacks only record what happened; decodeFlac reads the state after
 * the run and decides between refusal, a full result, and a partial one with its problem named.
 * isFlac stands apart and looks only at the leading bytes.
 */
#include "platform/flac_decoder.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace torvane::platform {

namespace {

// A few bytes of FLAC can claim hours of constant samples; no game sound is longer than this, or
// holds more samples than this many minutes of 48 kHz stereo.
constexpr uint64_t kLongestSeconds = 30 * 60;
// 1800 s x 48000 x 2 = 172,800,000 samples, counted over all channels together.
constexpr uint64_t kMostSamples = kLongestSeconds * 48000 * 2;
constexpr size_t kId3HeaderSize = 10;

struct Header {
  unsigned rate = 0;
  unsigned channels = 0;
  unsigned bits = 0;
  uint64_t totalFrames = 0;  // 0: not given
};

// Lives on decodeFlac's stack for one decode; `position` never passes the end of `bytes`, which
// the state does not own.
struct DecodeState {
  std::span<const uint8_t> bytes;
  size_t position = 0;
  std::optional<Header> header;  // from the stream's header, else from the first frame
  DecodedFlac decoded;
  std::string refusal;     // a frame contradicted the header: the whole file is refused
  std::string firstError;  // damage libFLAC reported and went past
  bool tooLong = false;
};

// `count` comes in as the buffer's room and goes out as the bytes delivered, so the last read may
// be short; the end is reported only by the next call, with zero bytes.
FLAC__StreamDecoderReadStatus readBytes(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* count, void* data) {
  auto& state = *static_cast<DecodeState*>(data);
  size_t left = state.bytes.size() - state.position;
  if (left == 0) {
    *count = 0;
    return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
  }
  *count = std::min(*count, left);
  std::memcpy(buffer, state.bytes.data() + state.position, *count);
  state.position += *count;
  return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__bool atEnd(const FLAC__StreamDecoder*, void* data) {
  auto& state = *static_cast<DecodeState*>(data);
  return state.position >= state.bytes.size();
}

void takeMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
  auto& state = *static_cast<DecodeState*>(data);
  // The first header stands; a later one cannot change the format under samples already stored.
  if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || state.header) return;
  const auto& info = metadata->data.stream_info;
  state.header = Header{info.sample_rate, info.channels, info.bits_per_sample, info.total_samples};
}

std::string contradiction(const char* what, unsigned frame, unsigned header) {
  return "damaged FLAC: the header names " + std::to_string(header) + " " + what + ", a frame " + std::to_string(frame);
}

// Gives an empty string when the frame agrees. Samples already stored are interleaved by the
// header's channel count, so a frame of another shape could not be appended to them.
std::string checkAgainstHeader(const Header& header, const FLAC__FrameHeader& frame) {
  if (frame.channels != header.channels) return contradiction("channels", frame.channels, header.channels);
  if (frame.bits_per_sample != header.bits) return contradiction("bits a sample", frame.bits_per_sample, header.bits);
  if (frame.sample_rate != header.rate) return contradiction("samples a second", frame.sample_rate, header.rate);
  return {};
}

// Samples of any size from 4 to 32 bits become 16-bit ones by shifting, as the mixer's reader did.
int16_t toSixteenBits(FLAC__int32 sample, unsigned bits) {
  // A 24-bit 0x123456 loses its low 8 bits and gives 0x1234; an 8-bit -128 is multiplied by 256
  // and gives -32768, still in range.
  return static_cast<int16_t>(bits >= 16 ? sample >> (bits - 16) : sample * (1 << (16 - bits)));
}

FLAC__StreamDecoderWriteStatus takeFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const channels[], void* data) {
  auto& state = *static_cast<DecodeState*>(data);
  const FLAC__FrameHeader& frameHeader = frame->header;
  // A stream whose header was not read takes its format from its first frame, with the length
  // unknown.
  if (!state.header) state.header = Header{frameHeader.sample_rate, frameHeader.channels, frameHeader.bits_per_sample, 0};
  state.refusal = checkAgainstHeader(*state.header, frameHeader);
  // A zero rate must stop here, since the length limit and the seconds in the messages are worked
  // out from it.
  if (!state.refusal.empty() || state.header->rate == 0) {
    if (state.refusal.empty()) state.refusal = "damaged FLAC: no sample rate";
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  std::vector<int16_t>& samples = state.decoded.samples;
  const unsigned count = frameHeader.channels;
  const uint64_t framesSoFar = samples.size() / count;
  // The tighter limit counts: 44.1 kHz mono stops at 79,380,000 frames by time, 48 kHz with six
  // channels at 28,800,000 by samples. The block that would cross it is dropped whole, before
  // memory grows; earlier ones stay.
  if (framesSoFar + frameHeader.blocksize > std::min(kLongestSeconds * state.header->rate, kMostSamples / count)) {
    state.tooLong = true;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  samples.resize(samples.size() + static_cast<size_t>(frameHeader.blocksize) * count);
  int16_t* out = samples.data() + framesSoFar * count;
  for (unsigned i = 0; i < frameHeader.blocksize; ++i)
    for (unsigned channel = 0; channel < count; ++channel)
      *out++ = toSixteenBits(channels[channel][i], frameHeader.bits_per_sample);
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void noteError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data) {
  auto& state = *static_cast<DecodeState*>(data);
  // libFLAC may report many errors as it searches for the next good frame; the first one is kept.
  if (state.firstError.empty()) state.firstError = FLAC__StreamDecoderErrorStatusString[status];
}

struct DecoderDeleter {
  void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

std::string seconds(uint64_t frames, unsigned rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(frames) / rate);
  return text;
}

// What is missing from a file that decoded in part, or nothing.
std::string whatIsMissing(const DecodeState& state) {
  // Needs a header with channels, which decodeFlac has checked before calling.
  const uint64_t frames = state.decoded.samples.size() / state.header->channels;
  // Comes before the length check, because a file stopped at the limit usually also has fewer
  // frames than its header names.
  if (state.tooLong) return "longer than " + std::to_string(kLongestSeconds / 60) + " minutes: the rest is left out";
  const uint64_t total = state.header->totalFrames;
  // With 441000 frames named and 220500 decoded at 44100 this reads "5.00 s of 10.00 s"; an
  // unknown total of 0 never counts as cut short.
  if (total > frames)
    return "cut short: " + seconds(frames, state.header->rate) + " of " + seconds(total, state.header->rate) +
           " decoded" + (state.firstError.empty() ? "" : " (" + state.firstError + ")");
  if (!state.firstError.empty()) return "damaged FLAC data skipped (" + state.firstError + ")";
  return {};
}

}  // namespace

bool isFlac(std::span<const uint8_t> bytes) {
  size_t start = 0;
  if (bytes.size() >= kId3HeaderSize && std::memcmp(bytes.data(), "ID3", 3) == 0) {
    // The tag's size is four 7-bit bytes; a footer adds another header's length.
    size_t size = 0;
    // Size bytes 0, 0, 2, 1 give 2 x 128 + 1 = 257, so without a footer the marker is looked for
    // at byte 267.
    for (int i = 6; i < 10; ++i) size = size << 7 | (bytes[i] & 0x7F);
    start = kId3HeaderSize + size + ((bytes[5] & 0x10) ? kId3HeaderSize : 0);
  }
  return bytes.size() >= start + 4 && std::memcmp(bytes.data() + start, "fLaC", 4) == 0;
}

std::optional<DecodedFlac> decodeFlac(std::span<const uint8_t> bytes, std::string& reason) {
  std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder(FLAC__stream_decoder_new());
  if (!decoder) {
    reason = "out of memory";
    return std::nullopt;
  }
  DecodeState state;
  state.bytes = bytes;
  // The three nulls are seek, tell and length: the data is read once, front to back.
  if (FLAC__stream_decoder_init_stream(decoder.get(), readBytes, nullptr, nullptr, nullptr, atEnd, takeFrame,
                                       takeMetadata, noteError, &state) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
    reason = "the FLAC decoder does not start";
    return std::nullopt;
  }
  // The result is not looked at, because an abort from takeFrame has left its cause in the state
  // and samples decoded before damage are still wanted.
  FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
  FLAC__stream_decoder_finish(decoder.get());
  if (!state.refusal.empty()) {
    reason = state.refusal;
    return std::nullopt;
  }
  if (!state.header || state.decoded.samples.empty()) {
    reason = "no sound in the FLAC data" + (state.firstError.empty() ? "" : " (" + state.firstError + ")");
    return std::nullopt;
  }
  state.decoded.rate = static_cast<int>(state.header->rate);
  state.decoded.channels = static_cast<int>(state.header->channels);
  state.decoded.problem = whatIsMissing(state);
  return std::move(state.decoded);
}

}  // namespace torvane::platform
