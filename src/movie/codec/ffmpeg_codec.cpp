// The movie decoder module: the one part of the program that links FFmpeg.

#include "movie/codec_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <optional>

namespace torvane::movie {

namespace {

// Pictures of damaged headers can claim any size; no movie comes near this.
constexpr int kMaxPictureDimension = 8192;
constexpr int kMemoryBlockSize = 16384;
constexpr int64_t kLongestMovieMs = 24 * 3600 * 1000;
// Without full chroma interpolation and accurate rounding the scaler draws the last two rows of
// a stretched picture through a coarser path: a white movie ends in two rows of fdfdfd.
constexpr int kScalerFlags = SWS_BILINEAR | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND;

// Turns an FFmpeg error code into readable words; av_strerror still writes a generic message for a
// code it does not know.
std::string errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Read cursor over the caller's bytes, which are not copied and so must outlive the decoder.
// `position` stays within 0 to the size, so the subtraction in `readMemory` cannot wrap.
struct MemorySource {
  std::span<const uint8_t> bytes;
  size_t position = 0;
};

int readMemory(void* opaque, uint8_t* buffer, int size) {
  auto* source = static_cast<MemorySource*>(opaque);
  size_t left = source->bytes.size() - source->position;
  // FFmpeg expects AVERROR_EOF at the end; a count of 0 does not mean the end to it.
  if (left == 0) return AVERROR_EOF;
  size_t count = std::min(left, static_cast<size_t>(size));
  std::memcpy(buffer, source->bytes.data() + source->position, count);
  source->position += count;
  return static_cast<int>(count);
}

// Seek callback for FFmpeg: with 1000 bytes, SEEK_END and offset -100 lands on 900. Landing
// exactly on 1000 is allowed, and the next read then reports the end. A refused seek leaves the
// position as it was.
int64_t seekMemory(void* opaque, int64_t offset, int whence) {
  auto* source = static_cast<MemorySource*>(opaque);
  int64_t size = static_cast<int64_t>(source->bytes.size());
  // AVSEEK_SIZE asks only for the length, so nothing moves. The mask below strips FFmpeg's extra
  // flag bits, leaving the plain SEEK_ values.
  if (whence == AVSEEK_SIZE) return size;
  int64_t base = (whence & 3) == SEEK_CUR ? static_cast<int64_t>(source->position) : (whence & 3) == SEEK_END ? size : 0;
  int64_t target = base + offset;
  if (target < 0 || target > size) return AVERROR(EINVAL);
  source->position = static_cast<size_t>(target);
  return target;
}

// One codec and the file stream it serves. A null `codec` means the movie has no such stream, and
// the rest of the module tests for that.
struct StreamDecoder {
  int index = -1;
  AVCodecContext* codec = nullptr;
  AVRational timeBase{1, 1000};
  bool flushed = false;  // the end of the file was sent to the codec
  bool drained = false;  // and every frame after it taken
};

}  // namespace

// Everything one open movie owns. It lives on the heap and is not moved, because `io` keeps a
// pointer to `memory`.
struct MovieDecoder::Streams {
  MemorySource memory;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  StreamDecoder video;
  StreamDecoder sound;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int width = 0;
  int height = 0;
  SoundFormat soundFormat;
  int64_t originMs = 0;  // the file's start time: movies are timed from their first moment
  // A damaged timestamp may claim any moment; none lies later than a second past the length
  // the file gives (or a day, when it gives none), so a broken movie cannot hold the script
  // for hours and the times stay far from overflowing.
  int64_t latestMs = kLongestMovieMs;
  int64_t frameMs = 40;  // a picture's duration when the stream does not say
  int64_t lastVideoEndMs = 0;
  int64_t soundWrittenMs = 0;
  bool fileEnded = false;

  // Also runs on half-opened streams, which works because these free functions accept null.
  ~Streams() {
    avcodec_free_context(&video.codec);
    avcodec_free_context(&sound.codec);
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    // The format goes before `io`, which it reads through. FFmpeg leaves a caller-supplied `io`
    // open, and may have replaced its buffer, so the buffer is freed through `io->buffer` and not
    // through the pointer first allocated.
    avformat_close_input(&format);
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  }

  // Milliseconds since the movie's first moment: 180000 in a base of 1/90000 is 2000 ms, and with
  // an origin of 1400 that gives 600. Results are held within 0 to `latestMs`.
  int64_t toMs(int64_t timestamp, AVRational base) const {
    int64_t ms = av_rescale_q(timestamp, base, AVRational{1, 1000}), relative = 0;
    // The subtraction overflows only when both values are huge and of opposite sign, so the sign
    // of `ms` tells which end of the range was passed.
    if (__builtin_sub_overflow(ms, originMs, &relative)) return ms < 0 ? 0 : latestMs;
    return std::clamp<int64_t>(relative, 0, latestMs);
  }
};

namespace {

using Streams = MovieDecoder::Streams;

// Opens the codec for the best stream of a type. `decoder` is filled in only once everything has
// worked, so after a failure it still reads as absent.
bool openStream(Streams& streams, AVMediaType type, StreamDecoder& decoder) {
  const AVCodec* codec = nullptr;
  int index = av_find_best_stream(streams.format, type, -1, -1, &codec, 0);
  if (index < 0 || !codec) return false;
  AVStream* stream = streams.format->streams[index];
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) return false;
  if (avcodec_parameters_to_context(context, stream->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    return false;
  }
  if (type == AVMEDIA_TYPE_VIDEO &&
      (context->width <= 0 || context->height <= 0 || context->width > kMaxPictureDimension ||
       context->height > kMaxPictureDimension)) {
    avcodec_free_context(&context);
    return false;
  }
  decoder.index = index;
  decoder.codec = context;
  decoder.timeBase = stream->time_base;
  return true;
}

bool openResampler(Streams& streams) {
  AVCodecContext* codec = streams.sound.codec;
  AVChannelLayout input{};
  // Some files give only a channel count, or a layout that makes no sense. The usual layout for
  // that count stands in, so two channels become stereo, and a count below 1 is taken as mono.
  if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&codec->ch_layout) == 0)
    av_channel_layout_default(&input, std::max(codec->ch_layout.nb_channels, 1));
  else
    av_channel_layout_copy(&input, &codec->ch_layout);
  AVChannelLayout output{};
  av_channel_layout_default(&output, streams.soundFormat.channels);
  int result = swr_alloc_set_opts2(&streams.resampler, &output, AV_SAMPLE_FMT_S16, streams.soundFormat.sampleRate,
                                   &input, codec->sample_fmt, codec->sample_rate, 0, nullptr);
  // The resampler keeps its own copies of both layouts.
  av_channel_layout_uninit(&input);
  av_channel_layout_uninit(&output);
  return result >= 0 && codec->sample_rate > 0 && swr_init(streams.resampler) >= 0;
}

// Shared second half of both opens. It owns `streams`, so each early return frees whatever was
// opened so far. `url` is null when the format already reads through `io`.
std::unique_ptr<Streams> openStreams(std::unique_ptr<Streams> streams, const char* url, std::string& failure) {
  AVFormatContext* format = streams->format;
  int result = avformat_open_input(&format, url, nullptr, nullptr);
  streams->format = format;  // freed by the input on failure, so nothing is left to close
  if (result < 0) {
    failure = errorText(result);
    return nullptr;
  }
  if ((result = avformat_find_stream_info(streams->format, nullptr)) < 0) {
    failure = errorText(result);
    return nullptr;
  }
  if (streams->format->start_time != AV_NOPTS_VALUE)
    streams->originMs = av_rescale_q(streams->format->start_time, AV_TIME_BASE_Q, AVRational{1, 1000});
  if (streams->format->duration > 0)
    streams->latestMs =
        std::min(av_rescale_q(streams->format->duration, AV_TIME_BASE_Q, AVRational{1, 1000}), kLongestMovieMs) + 1000;
  bool video = openStream(*streams, AVMEDIA_TYPE_VIDEO, streams->video);
  // The resampler is tried only when the sound codec opened.
  bool sound = openStream(*streams, AVMEDIA_TYPE_AUDIO, streams->sound) && openResampler(*streams);
  // Sound that cannot be resampled is dropped whole, so `hasSound` and `next` treat the movie as
  // silent while its pictures still play.
  if (!sound) avcodec_free_context(&streams->sound.codec), streams->sound.index = -1;
  if (!video && !sound) {
    failure = "no picture or sound stream that can be decoded";
    return nullptr;
  }
  if (video) {
    AVRational rate = streams->format->streams[streams->video.index]->avg_frame_rate;
    // 25 pictures a second give 40 ms; 30000/1001 gives 33.
    if (rate.num > 0 && rate.den > 0) streams->frameMs = std::clamp<int64_t>(av_rescale(1000, rate.den, rate.num), 1, 1000);
  }
  // Both were allocated by the member initialisers and are first used after this check.
  if (!streams->packet || !streams->frame) {
    failure = "out of memory";
    return nullptr;
  }
  return streams;
}

// If either side is 0 or less, both become 0, which `takeVideoFrame` reads as a wish for times
// without pixels.
std::unique_ptr<Streams> newStreams(int width, int height, SoundFormat format) {
  auto streams = std::make_unique<Streams>();
  bool scaled = width > 0 && height > 0;
  streams->width = scaled ? std::min(width, kMaxPictureDimension) : 0;
  streams->height = scaled ? std::min(height, kMaxPictureDimension) : 0;
  streams->soundFormat = format;
  streams->soundFormat.channels = std::clamp(format.channels, 1, 8);
  streams->soundFormat.sampleRate = std::clamp(format.sampleRate, 8000, 192000);
  return streams;
}

VideoFrame takeVideoFrame(Streams& streams) {
  AVFrame* frame = streams.frame;
  VideoFrame picture;
  int64_t timestamp = frame->best_effort_timestamp;
  // A picture without a timestamp follows on from the latest end seen so far.
  picture.startMs = timestamp == AV_NOPTS_VALUE ? streams.lastVideoEndMs : streams.toMs(timestamp, streams.video.timeBase);
  int64_t duration = frame->pkt_duration > 0 ? av_rescale_q(frame->pkt_duration, streams.video.timeBase, {1, 1000}) : 0;
  // At least 1 ms, so no picture is empty in time, and at most a second, so a damaged duration
  // cannot freeze one on the screen.
  picture.endMs = picture.startMs + std::clamp<int64_t>(duration > 0 ? duration : streams.frameMs, 1, 1000);
  streams.lastVideoEndMs = std::max(streams.lastVideoEndMs, picture.endMs);
  if (streams.width == 0) return picture;
  picture.width = streams.width;
  picture.height = streams.height;
  // Starts out black, and stays so when the frame cannot be scaled; its times still count.
  picture.bgr.assign(static_cast<size_t>(picture.width) * picture.height * 3, 0);
  if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxPictureDimension ||
      frame->height > kMaxPictureDimension)
    return picture;
  // The size or pixel format may change in mid-stream. The cached scaler is reused while they stay
  // the same and rebuilt when they differ.
  streams.scaler = sws_getCachedContext(streams.scaler, frame->width, frame->height,
                                        static_cast<AVPixelFormat>(frame->format), picture.width, picture.height,
                                        AV_PIX_FMT_BGR24, kScalerFlags, nullptr, nullptr, nullptr);
  if (!streams.scaler) return picture;
  uint8_t* planes[1] = {picture.bgr.data()};
  int strides[1] = {picture.width * 3};
  sws_scale(streams.scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
  return picture;
}

SoundChunk takeSoundChunk(Streams& streams) {
  AVFrame* frame = streams.frame;
  SoundChunk chunk;
  int64_t timestamp = frame->best_effort_timestamp;
  chunk.startMs = timestamp == AV_NOPTS_VALUE ? streams.soundWrittenMs : streams.toMs(timestamp, streams.sound.timeBase);
  int rate = streams.soundFormat.sampleRate, channels = streams.soundFormat.channels;
  // An upper bound that includes samples the resampler still holds from earlier frames; the buffer
  // is cut to the real count after conversion.
  int capacity = swr_get_out_samples(streams.resampler, frame->nb_samples);
  if (capacity <= 0) return chunk;
  chunk.samples.resize(static_cast<size_t>(capacity) * channels);
  uint8_t* output[1] = {reinterpret_cast<uint8_t*>(chunk.samples.data())};
  int converted = swr_convert(streams.resampler, output, capacity, const_cast<const uint8_t**>(frame->extended_data),
                              frame->nb_samples);
  // A failed conversion gives a negative count and leaves the chunk empty.
  chunk.samples.resize(static_cast<size_t>(std::max(converted, 0)) * channels);
  // Where a following chunk without a timestamp starts: 4410 samples per channel at 44100 Hz add
  // 100 ms.
  streams.soundWrittenMs = chunk.startMs + static_cast<int64_t>(chunk.samples.size() / channels) * 1000 / rate;
  return chunk;
}

// A frame waiting in either codec, if any.
std::optional<DecodedItem> receiveFrame(Streams& streams, StreamDecoder& decoder) {
  if (!decoder.codec || decoder.drained) return std::nullopt;
  int result = avcodec_receive_frame(decoder.codec, streams.frame);
  // The codec wants another packet first; the stream goes on.
  if (result == AVERROR(EAGAIN)) return std::nullopt;
  if (result < 0) {
    // The end after flushing, or damage the codec cannot get past: this stream is over.
    decoder.drained = decoder.flushed || result != AVERROR_INVALIDDATA;
    return std::nullopt;
  }
  DecodedItem item = &decoder == &streams.video ? DecodedItem(takeVideoFrame(streams)) : DecodedItem(takeSoundChunk(streams));
  // The item already holds its own converted pixels or samples, so the frame can be reused.
  av_frame_unref(streams.frame);
  return item;
}

// An empty packet tells the codec that no more input comes, so it hands out the frames it was
// holding back.
void flushAtEnd(StreamDecoder& decoder) {
  if (!decoder.codec || decoder.flushed) return;
  decoder.flushed = true;
  avcodec_send_packet(decoder.codec, nullptr);
}

Streams* openFile(const std::filesystem::path& path, int width, int height, SoundFormat format, std::string& failure) {
  return openStreams(newStreams(width, height, format), path.c_str(), failure).release();
}

Streams* openMemory(std::span<const uint8_t> bytes, int width, int height, SoundFormat format, std::string& failure) {
  auto streams = newStreams(width, height, format);
  streams->memory.bytes = bytes;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kMemoryBlockSize));
  streams->format = avformat_alloc_context();
  if (buffer) streams->io = avio_alloc_context(buffer, kMemoryBlockSize, 0, &streams->memory, readMemory, nullptr, seekMemory);
  if (!streams->io || !streams->format) {
    // Once `io` exists the buffer belongs to it and is freed with it; only without `io` must it be
    // freed here.
    if (!streams->io) av_free(buffer);
    failure = "out of memory";
    return nullptr;
  }
  streams->format->pb = streams->io;
  return openStreams(std::move(streams), nullptr, failure).release();
}

void close(Streams* streams) { delete streams; }

// Takes waiting frames before reading another packet, so the codecs have room when one is sent.
// After the end, further calls give EndOfMovie again.
DecodedItem next(Streams& streams) {
  for (;;) {
    for (StreamDecoder* decoder : {&streams.video, &streams.sound})
      if (std::optional<DecodedItem> item = receiveFrame(streams, *decoder)) return std::move(*item);
    if (streams.fileEnded) {
      bool videoOver = !streams.video.codec || streams.video.drained;
      bool soundOver = !streams.sound.codec || streams.sound.drained;
      if (videoOver && soundOver) return EndOfMovie{};
      // A codec that neither gives a frame nor ends after its flush would stall here for ever.
      for (StreamDecoder* decoder : {&streams.video, &streams.sound})
        if (decoder->codec && decoder->flushed) decoder->drained = true;
      continue;
    }
    int result = av_read_frame(streams.format, streams.packet);
    // A read error counts as the end of the file, and frames still inside the codecs come out
    // after the flush.
    if (result < 0) {
      streams.fileEnded = true;
      flushAtEnd(streams.video);
      flushAtEnd(streams.sound);
      continue;
    }
    AVPacket* packet = streams.packet;
    // Packets of other streams, such as subtitles, match neither decoder and are dropped.
    for (StreamDecoder* decoder : {&streams.video, &streams.sound})
      if (decoder->codec && packet->stream_index == decoder->index) avcodec_send_packet(decoder->codec, packet);
    av_packet_unref(packet);
  }
}

bool hasVideo(const Streams& streams) { return streams.video.codec != nullptr; }
bool hasSound(const Streams& streams) { return streams.sound.codec != nullptr; }

}  // namespace

}  // namespace torvane::movie

extern "C" {
// A const object is local to its file by default; this declaration makes the symbol visible to the
// lookup by name.
extern const torvane::movie::MovieCodec torvaneMovieCodecV1;
// The entries are matched by position, so their order must follow the fields of `MovieCodec`.
const torvane::movie::MovieCodec torvaneMovieCodecV1 = {
    torvane::movie::openFile, torvane::movie::openMemory, torvane::movie::close,
    torvane::movie::next,     torvane::movie::hasVideo,   torvane::movie::hasSound,
};
}
