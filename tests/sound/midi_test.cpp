// MIDI songs synthesised whole: the last notes ring out to the end of their release, the song's
// own end (a closing rest included) is where a loop starts again, and the virtual clock sees
// the song last exactly as long as it sounds.

#include "platform/audio.h"
#include "sound/mixer.h"
#include "sound/sound_state.h"
#include "support/script_cases.h"
#include "support/sound_game.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace torvane::testing {
namespace {

constexpr int kTicksPerQuarter = 480;  // at the default 120 a minute, a quarter is half a second

std::string delta(uint32_t ticks) {
  std::string groups(1, static_cast<char>(ticks & 0x7F));
  while (ticks >>= 7) groups.insert(groups.begin(), static_cast<char>((ticks & 0x7F) | 0x80));
  return groups;
}

// One track: a program change, middle C for `quarters` quarter notes, then `restTicks` of rest
// before the end of the track.
std::string oneNoteSong(int program, int quarters, uint32_t restTicks = 0) {
  std::string events = delta(0) + "\xc0" + static_cast<char>(program);
  events += delta(0) + std::string("\x90\x3c\x64", 3);
  events += delta(static_cast<uint32_t>(quarters * kTicksPerQuarter)) + std::string("\x80\x3c\x00", 3);
  events += delta(restTicks) + std::string("\xff\x2f\x00", 3);
  std::string length;
  for (int shift = 24; shift >= 0; shift -= 8) length.push_back(static_cast<char>(events.size() >> shift));
  return std::string("MThd\0\0\0\6\0\0\0\1\x01\xe0", 14) + "MTrk" + length + events;
}

std::shared_ptr<const platform::PcmSound> render(const std::string& song) {
  std::string reason;
  auto sound = platform::renderMidi(std::span(reinterpret_cast<const uint8_t*>(song.data()), song.size()), reason);
  EXPECT_TRUE(sound) << reason;
  return sound;
}

// Frames up to the last one louder than `threshold`.
size_t audibleFrames(const platform::PcmSound& sound, int threshold) {
  for (size_t frame = sound.frames(); frame > 0; --frame)
    if (std::abs(sound.samples[frame * 2 - 2]) > threshold || std::abs(sound.samples[frame * 2 - 1]) > threshold)
      return frame;
  return 0;
}

struct ReleaseCase {
  const char* name;
  int program;
};

void PrintTo(const ReleaseCase& test, std::ostream* out) { *out << test.name; }

class MidiRelease : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(MidiRelease, TheLastNoteRingsOutAndTheSongEndsWhenItHasFaded) {
  auto sound = render(oneNoteSong(GetParam().program, 1));
  ASSERT_TRUE(sound);
  const size_t noteOff = 44100 / 2;
  EXPECT_NEAR(static_cast<double>(sound->loopFrames), static_cast<double>(noteOff), 1.0) << "the song's own end";
  // Audible (above -60 dB) for at least a tenth of a second past the note-off.
  EXPECT_GT(audibleFrames(*sound, 32), noteOff + 4410);
  EXPECT_LT(sound->frames(), noteOff + 3 * 44100u);
  EXPECT_EQ(sound->frames(), audibleFrames(*sound, 0)) << "nothing but silence is cut, and all of it";
}

INSTANTIATE_TEST_SUITE_P(Patches, MidiRelease,
                         ::testing::Values(ReleaseCase{"piano", 0}, ReleaseCase{"organ", 19},
                                           ReleaseCase{"strings", 48}, ReleaseCase{"new_age_pad", 88}),
                         CaseName{});

TEST(MidiLength, AClosingRestBelongsToTheSong) {
  // A second of rest after the note: the song ends there, past its ring-out.
  auto sound = render(oneNoteSong(0, 1, 2 * kTicksPerQuarter));
  ASSERT_TRUE(sound);
  EXPECT_NEAR(static_cast<double>(sound->loopFrames), 1.5 * 44100, 1.0);
  EXPECT_NEAR(static_cast<double>(sound->frames()), 1.5 * 44100, 1.0);
  EXPECT_LT(audibleFrames(*sound, 0), 44100u + 22050u);
}

TEST(MidiLength, DamagedFilesAreRefusedBeforeTheSynthesiserSeesThem) {
  const std::string header = std::string("MThd\0\0\0\6\0\0\0\1\x01\xe0", 14);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"header_cut_short", header.substr(0, 12)},
      {"no_track", header},
      // A text event that claims 2 MB in a track of a few bytes.
      {"event_past_its_track", header + std::string("MTrk\0\0\0\x08\x00\xff\x01\xff\xff\x7f\x00\x00", 16)},
      {"data_without_a_status", header + std::string("MTrk\0\0\0\x04\x00\x3c\x64\x00", 12)},
      {"time_code_division", std::string("MThd\0\0\0\6\0\0\0\1\xe7\x28", 14) + std::string("MTrk\0\0\0\x04\x00\xff\x2f\x00", 12)},
      {"tempo_of_the_wrong_length", header + std::string("MTrk\0\0\0\x08\x00\xff\x51\x02\x07\xa1\x00\x00", 16)},
      {"format_2", std::string("MThd\0\0\0\6\0\2\0\1\x01\xe0", 14) + std::string("MTrk\0\0\0\x04\x00\xff\x2f\x00", 12)},
  };
  for (const Case& test : cases) {
    std::string reason;
    EXPECT_FALSE(platform::renderMidi(std::span(reinterpret_cast<const uint8_t*>(test.bytes.data()), test.bytes.size()), reason))
        << test.name;
    EXPECT_NE(reason, "") << test.name;
  }
}

// A looping sound repeats at its pass length; what lies past it is mixed over the next pass.
TEST(MidiLoop, TheRingOutSoundsOverTheNextPass) {
  auto song = std::make_shared<platform::PcmSound>();
  for (int frame = 0; frame < 150; ++frame) song->samples.insert(song->samples.end(), 2, frame < 100 ? 1000 : 7);
  song->loopFrames = 100;
  sound::Volumes volumes;
  sound::SoundSwitches switches;
  sound::Mixer mixer(volumes, switches);
  std::vector<int16_t> out(2 * 330, 0);
  {
    std::lock_guard lock(mixer.mutex);
    mixer.load(sound::kMidiChannel, song);
    mixer.start(sound::kMidiChannel, true);
  }
  // In uneven blocks, so that a pass and its ring-out cross block edges.
  for (int at = 0; at < 330; at += 47) mixer.render(out.data() + at * 2, std::min(47, 330 - at));
  for (int frame = 0; frame < 330; ++frame) {
    const int pass = frame % 100;
    const int expected = frame >= 100 && pass < 50 ? 1007 : 1000;
    ASSERT_EQ(out[static_cast<size_t>(frame) * 2], expected) << "frame " << frame;
  }
}

TEST(MidiOnTheVirtualClock, PlaysAsLongAsItsRenderedLength) {
  const std::string song = oneNoteSong(48, 1);
  auto sound = render(song);
  ASSERT_TRUE(sound);
  const int lengthMs = static_cast<int>(sound->frames() * 1000 / 44100);
  SoundGame game;
  game.file("song.mid", song);
  game.play("playonce \"song.mid\"\nwait " + std::to_string(lengthMs - 20));
  ASSERT_EQ(game.error(), "");
  ASSERT_TRUE(game.engine().sound.midi);
  EXPECT_TRUE(game.engine().sound.midi->playing()) << "20 ms before the release has faded";
  game.advance(40);
  EXPECT_FALSE(game.engine().sound.midi->playing()) << "20 ms after";
}

TEST(MidiOnTheVirtualClock, ALoopingSongKeepsPlaying) {
  SoundGame game;
  game.file("song.mid", oneNoteSong(0, 1));
  game.play("play \"song.mid\"\nwait 3000");
  ASSERT_TRUE(game.engine().sound.midi);
  EXPECT_TRUE(game.engine().sound.midi->playing());
  EXPECT_EQ(game.channel(sound::kMidiChannel).starts, 1) << "the mixer repeats it by itself";
}

}  // namespace
}  // namespace torvane::testing
