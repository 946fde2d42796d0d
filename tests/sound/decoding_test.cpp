// Sound files decoded to the mixer's format, checked against their own samples and against the
// FFmpeg tool as an independent decoder: WAV of every layout, FLAC (damaged ones included).

#include "platform/audio.h"
#include "support/script_cases.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace torvane::testing {
namespace {

// Turns sound bytes held in memory into 16-bit stereo through platform::decodeSound and measures
// the result. The input is written by hand (doubleWav), encoded by FFmpeg, or a good FLAC spoiled
// on purpose; the result is held against the written samples, FFmpeg's decoding of the same bytes,
// or an expected reason. This helper lends the string's bytes as a span without copying them, and
// callers check the returned pointer before they use it. The last test goes through the headless
// game instead and reads its exit status and stderr.
std::shared_ptr<const platform::PcmSound> decode(const std::string& bytes, std::string& reason) {
  return platform::decodeSound(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), reason);
}

// Low byte first, as RIFF wants it, whatever the host's own byte order: 0xFFFE is written as FE
// FF.
void put16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

// Little-endian like put16: 44100, which is 0xAC44, becomes 44 AC 00 00.
void put32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 44100 Hz WAV of 64-bit float samples, in the plain float format or the extensible one; a
// LIST chunk after the data stays in the file.
std::string doubleWav(const std::vector<double>& samples, int channels, bool extensible) {
  // The bytes of one frame, 8 for each channel. Stereo gives 16, and so a byte rate of 44100 * 16
  // = 705600 further down.
  const uint16_t blockAlign = static_cast<uint16_t>(channels * 8);
  std::string format;
  put16(format, extensible ? 0xFFFE : 3);
  put16(format, static_cast<uint16_t>(channels));
  put32(format, 44100);
  put32(format, 44100u * blockAlign);
  put16(format, blockAlign);
  put16(format, 64);
  // The extension's size, 22, counts what follows it: 2 bytes of valid bits, 4 of speaker mask and
  // 16 of subformat. The whole format chunk grows from 16 to 40 bytes.
  if (extensible) {
    put16(format, 22);
    put16(format, 64);
    put32(format, channels == 1 ? 0x4 : 0x3);
    // The explicit length of 16 matters: read as a plain C string, the literal would end at its
    // first zero byte.
    format += std::string("\x03\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 16);
  }
  std::string data;
  for (double sample : samples) {
    uint64_t raw;
    // Copying the bits gives the sample's representation without an aliasing cast; the shifts
    // below then write it low byte first on any host.
    std::memcpy(&raw, &sample, 8);
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<char>(raw >> (8 * i)));
  }
  std::string chunks = "WAVEfmt ";
  put32(chunks, static_cast<uint32_t>(format.size()));
  chunks += format + "data";
  put32(chunks, static_cast<uint32_t>(data.size()));
  // A decoder that ignored the data chunk's size and read on would take these 12 bytes for sound.
  // In the mono case that is enough for one more 8-byte frame, which the exact frame count would
  // show.
  chunks += data + "LIST";
  put32(chunks, 4);
  chunks += "INFO";
  std::string out = "RIFF";
  // The RIFF size leaves out its own 8-byte header but includes the "WAVE" tag, which is why
  // chunks starts with that tag.
  put32(out, static_cast<uint32_t>(chunks.size()));
  return out + chunks;
}

struct DoubleCase {
  const char* name;
  int channels;
  bool extensible;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const DoubleCase& test, std::ostream* out) { *out << test.name; }

class DoubleWav : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleWav, DecodesToItsSamples) {
  const DoubleCase& test = GetParam();
  // A ramp through full scale and beyond, which clips.
  const int frames = 2000;
  std::vector<double> samples;
  // The first channel runs from -1.25 to just under 1.25, so it clips up to frame 200 and from
  // frame 1800. The second is inverted at half the size and stays within 0.625, so swapped or
  // merged channels can't pass.
  for (int frame = 0; frame < frames; ++frame)
    for (int channel = 0; channel < test.channels; ++channel)
      samples.push_back((frame - 1000) / 800.0 * (channel == 0 ? 1 : -0.5));
  std::string reason;
  auto sound = decode(doubleWav(samples, test.channels, test.extensible), reason);
  // ASSERT rather than EXPECT, because the lines below dereference the pointer.
  ASSERT_TRUE(sound) << reason;
  ASSERT_EQ(sound->frames(), static_cast<size_t>(frames));
  for (int frame = 0; frame < frames; ++frame)
    for (int side = 0; side < 2; ++side) {
      // The decoded sound has two sides whatever the source has, so a mono sample is expected on
      // both of them.
      const double value = samples[static_cast<size_t>(frame * test.channels + (test.channels == 1 ? 0 : side))];
      // Out-of-range input must saturate, not wrap: 1.2 is expected as 32767. The tolerance of 1
      // leaves room for rounding, and for a decoder that scales -1.0 to -32768.
      const double expected = std::clamp(value, -1.0, 1.0) * 32767;
      ASSERT_NEAR(sound->samples[static_cast<size_t>(frame) * 2 + side], expected, 1.0)
          << "frame " << frame << ", side " << side;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DoubleWav,
                         ::testing::Values(DoubleCase{"stereo", 2, false}, DoubleCase{"mono", 1, false},
                                           DoubleCase{"extensible_stereo", 2, true}),
                         CaseName{});

// Shared by the WAV and FLAC suites. The options go to the FFmpeg encoder; mono is read by the
// FLAC suite alone, which hands it to the reference decoder.
struct VariantCase {
  const char* name;
  std::vector<std::string> options;
  bool mono = false;
};

void PrintTo(const VariantCase& test, std::ostream* out) { *out << test.name; }

class WavVariant : public ::testing::TestWithParam<VariantCase> {};

// Length and level as the independent decoder has them.
TEST_P(WavVariant, MatchesAnIndependentDecoder) {
  const VariantCase& test = GetParam();
  const std::string bytes = ffmpegSound(0.5, test.options, "wav");
  std::string reason;
  auto sound = decode(bytes, reason);
  ASSERT_TRUE(sound) << reason;
  const std::vector<int16_t> reference = ffmpegDecoded(bytes, "wav");
  // ADPCM decoders may keep the padding of the last block or not.
  EXPECT_NEAR(static_cast<double>(sound->frames()), static_cast<double>(reference.size() / 2), 512.0);
  // The two decoders may differ in length, so the levels are taken over the part both have.
  // Without this limit the iterators below could run past the shorter vector.
  const size_t common = std::min(sound->samples.size(), reference.size());
  const std::vector<int16_t> ours(sound->samples.begin(), sound->samples.begin() + static_cast<std::ptrdiff_t>(common));
  const std::vector<int16_t> theirs(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(common));
  EXPECT_NEAR(rmsDecibels(ours), rmsDecibels(theirs), 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, WavVariant,
    ::testing::Values(VariantCase{"unsigned_8", {"-c:a", "pcm_u8"}}, VariantCase{"signed_16", {"-c:a", "pcm_s16le"}},
                      VariantCase{"signed_24", {"-c:a", "pcm_s24le"}}, VariantCase{"signed_32", {"-c:a", "pcm_s32le"}},
                      VariantCase{"float_32", {"-c:a", "pcm_f32le"}}, VariantCase{"float_64", {"-c:a", "pcm_f64le"}},
                      VariantCase{"a_law", {"-c:a", "pcm_alaw"}}, VariantCase{"mu_law", {"-c:a", "pcm_mulaw"}},
                      VariantCase{"ima_adpcm", {"-c:a", "adpcm_ima_wav"}}, VariantCase{"ms_adpcm", {"-c:a", "adpcm_ms"}}),
    CaseName{});

// A plain TEST may share the name WavVariant, since the parameterised suite is registered as
// Codecs/WavVariant. There is no reference here: 0.25 * 44100 = 11025 frames shows that six
// samples were counted as one frame, and the peak shows that the mix-down isn't silent.
TEST(WavVariant, SixChannelsOfDoublesComeDownToStereo) {
  const std::string bytes = ffmpegSound(0.25, {"-ac", "6", "-c:a", "pcm_f64le"}, "wav");
  std::string reason;
  auto sound = decode(bytes, reason);
  ASSERT_TRUE(sound) << reason;
  EXPECT_NEAR(static_cast<double>(sound->frames()), 0.25 * 44100, 2.0);
  EXPECT_GT(*std::max_element(sound->samples.begin(), sound->samples.end()), 1000);
}

// Length within the resampler's edge and loudness within 0.02 dB of the independent decoder.
void expectLikeTheReference(const platform::PcmSound& sound, const std::vector<int16_t>& reference) {
  EXPECT_NEAR(static_cast<double>(sound.frames()), static_cast<double>(reference.size() / 2), 4.0);
  const size_t common = std::min(sound.samples.size(), reference.size());
  const std::vector<int16_t> ours(sound.samples.begin(), sound.samples.begin() + static_cast<std::ptrdiff_t>(common));
  const std::vector<int16_t> theirs(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(common));
  EXPECT_NEAR(rmsDecibels(ours), rmsDecibels(theirs), 0.02);
}

class FlacLayout : public ::testing::TestWithParam<VariantCase> {};

// The reason must be empty as well, because a non-null sound isn't proof of a whole file: a cut
// FLAC also plays, with its reason set.
TEST_P(FlacLayout, MatchesAnIndependentDecoder) {
  const std::string bytes = ffmpegSound(0.5, GetParam().options, "flac");
  std::string reason;
  auto sound = decode(bytes, reason);
  ASSERT_TRUE(sound) << reason;
  EXPECT_EQ(reason, "");
  expectLikeTheReference(*sound, ffmpegDecoded(bytes, "flac", GetParam().mono));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FlacLayout,
    ::testing::Values(VariantCase{"stereo_16_bits", {"-c:a", "flac"}},
                      VariantCase{"stereo_24_bits", {"-c:a", "flac", "-sample_fmt", "s32"}},
                      VariantCase{"mono", {"-ac", "1", "-c:a", "flac"}, true},
                      VariantCase{"mono_at_48_kHz", {"-ac", "1", "-ar", "48000", "-c:a", "flac"}, true},
                      VariantCase{"stereo_at_22_kHz", {"-ar", "22050", "-c:a", "flac"}},
                      VariantCase{"with_an_id3_tag", {"-c:a", "flac", "-write_id3v2", "1", "-metadata", "title=t"}}),
    CaseName{});

// Sixteen-bit stereo needs no scaling or mixing, so the vectors must be equal in length and in
// each sample, with no tolerance.
TEST(FlacLayout, SixteenBitStereoIsTheFilesOwnSamples) {
  const std::string bytes = ffmpegSound(0.25, {"-c:a", "flac"}, "flac");
  std::string reason;
  auto sound = decode(bytes, reason);
  ASSERT_TRUE(sound) << reason;
  EXPECT_EQ(sound->samples, ffmpegDecoded(bytes, "flac"));
}

// One and a half seconds of a mono tone, as FLAC.
const std::string& monoFlac() {
  // Encoded once, at the first call, and shared by both DamagedFlac tests. The helpers that damage
  // it work on copies, so the original stays whole.
  static const std::string bytes = ffmpegSound(1.5, {"-ac", "1", "-c:a", "flac"}, "flac");
  return bytes;
}

// The header's channel field is the upper three of bits 1 … 3 of byte 20: mono becomes five.
std::string withFiveChannelsInTheHeader(std::string bytes) {
  // The field holds the channel count less one. Mono is 0, and setting its top bit makes it 4,
  // which reads as five channels, while the frames themselves still say one.
  bytes[20] = static_cast<char>(bytes[20] | 0x08);
  return bytes;
}

// The file cut after that share of its frames (the headers, and the tool's padding, kept whole).
std::string cutAfter(const std::string& flac, double share) {
  // Starts past the 4-byte "fLaC" signature, at the first metadata block.
  size_t position = 4;
  bool last = false;
  // Walks the metadata blocks. The top bit of a block's first byte marks the last one, and the
  // next three bytes are its length, high byte first, without the 4-byte header. A 34-byte first
  // block moves position from 4 to 42. The size check keeps the header reads inside the string.
  while (!last && position + 4 <= flac.size()) {
    last = (static_cast<uint8_t>(flac[position]) & 0x80) != 0;
    position += 4 + (static_cast<uint8_t>(flac[position + 1]) << 16 | static_cast<uint8_t>(flac[position + 2]) << 8 |
                     static_cast<uint8_t>(flac[position + 3]));
  }
  // The share is one of bytes, not of time, so the playing time that is left is approximate; the
  // test below allows 0.2 s either way.
  return flac.substr(0, position + static_cast<size_t>(static_cast<double>(flac.size() - position) * share));
}

TEST(DamagedFlac, DecodesAsFarAsItIsRight) {
  struct Case {
    const char* name;
    std::string bytes;
    bool plays;
    const char* reason;  // a part of it
    double seconds;      // decoded, when it plays
  };
  const std::string& whole = monoFlac();
  const Case cases[] = {
      {"wrong_channel_count", withFiveChannelsInTheHeader(whole), false, "the header names 5 channels, a frame 1", 0},
      {"cut_in_half", cutAfter(whole, 0.5), true, "cut short: ", 0.75},
      {"cut_inside_the_first_frame", cutAfter(whole, 0.01), false, "no sound in the FLAC data", 0},
      {"only_the_header", whole.substr(0, 60), false, "no sound in the FLAC data", 0},
      {"signature_only", "fLaC", false, "no sound in the FLAC data", 0},
  };
  // EXPECT with the case's name lets the remaining cases run after one fails. A file that plays
  // must still give its reason, here "cut short: ".
  for (const Case& test : cases) {
    std::string reason;
    auto sound = decode(test.bytes, reason);
    EXPECT_EQ(sound != nullptr, test.plays) << test.name;
    EXPECT_NE(reason.find(test.reason), std::string::npos) << test.name << ": " << reason;
    if (sound && test.plays) {
      EXPECT_NEAR(sound->frames() / 44100.0, test.seconds, 0.2) << test.name;
    }
  }
}

// The game asks for the damaged files again and again, as music and as a CD track: each time
// the file is named on stderr, nothing crashes, and the sanitized build finds no leak at the end.
TEST(DamagedFlac, RepeatedLoadsAreReportedAndLeakNothing) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    const char* command;
    const char* report;
  };
  const std::string& whole = monoFlac();
  const Case cases[] = {
      {"bgm_wrong_channels", "m.flac", withFiveChannelsInTheHeader(whole), "bgm \"m.flac\"",
       "torvane: m.flac: damaged FLAC: the header names 5 channels, a frame 1"},
      {"bgm_cut_short", "m.flac", cutAfter(whole, 0.3), "bgm \"m.flac\"", "torvane: m.flac: cut short: "},
      {"cd_wrong_channels", "cd/track02.flac", withFiveChannelsInTheHeader(whole), "play \"*2\"",
       "torvane: cd\\track02: damaged FLAC: the header names 5 channels"},
  };
  for (const Case& test : cases) {
    // A new folder for each case, so that no file of the case before is found.
    GameFolder game;
    game.writeBytes(test.file, test.bytes);
    game.writeBytes("cd/track01.wav", wavOfMilliseconds(10));
    // Twenty rounds of load, 100 ms of play and stop. The stop makes the next round load the
    // damaged file anew.
    game.writeScript("0.txt", gameScript(std::string("for %1 = 1 to 20\n") + test.command + "\nwait 100\nstop\nnext\nend"));
    RunResult result = runHeadless(game);
    // A damaged file is reported and the script runs on to its end; it isn't the load error that
    // would finish the run with status 1.
    EXPECT_EQ(result.status, 0) << test.name << "\n" << result.standardError;
    EXPECT_NE(result.standardError.find(test.report), std::string::npos) << test.name << "\n" << result.standardError;
  }
}

}  // namespace
}  // namespace torvane::testing
