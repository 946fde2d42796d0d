// The wave channel, the music player, loop music, fades, MIDI and CD tracks.

#include "sound/cd_player.h"
#include "sound/sound_state.h"
#include "support/sound_game.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace torvane::testing {
namespace {

// Left channel only, so a frame's value says where in which file it came from.
std::string numbered(int frames, int base) {
  // The numbers tell the files apart: numbered(3000, 1) holds 1 to 3000 and numbered(2000, 10001)
  // holds 10001 to 12000. The ranges don't meet, neither contains the 0 of silence, and both fit
  // in 16 bits.
  return wavFile(frames, {}, [base](int frame, int) { return base + frame; });
}

TEST(LoopMusic, TheLoopFollowsTheIntroWithoutAGap) {
  SoundGame game;
  // Capture is switched on before play, so that the output is kept from the first frame of the
  // intro.
  game.capture = true;
  game.file("intro.wav", numbered(3000, 1));
  game.file("loop.wav", numbered(2000, 10001));
  game.play("loopbgm \"intro.wav\",\"loop.wav\"\nwait 300");
  ASSERT_EQ(game.error(), "");
  const std::vector<int16_t>& out = game.captured;
  // The mixer may put out silence first, so the intro is found by its first value, 1. The index
  // counts interleaved samples and is halved to get a frame.
  auto start = std::find(out.begin(), out.end(), int16_t{1});
  ASSERT_NE(start, out.end());
  size_t first = static_cast<size_t>(start - out.begin()) / 2;
  // Makes sure that the intro and two passes of the loop were captured, before the comparison
  // below indexes that far.
  ASSERT_GE(out.size() / 2, first + 3000 + 2000 + 2000 + 10);
  // Intro, then the loop twice over, frame after frame.
  for (size_t frame = 0; frame < 7000; ++frame) {
    // Frame 2999 is 3000, frame 3000 is 10001, frame 4999 is 12000 and frame 5000 is 10001 again.
    // A frame lost or doubled at a join would shift all that follow and fail at once.
    int expected = frame < 3000 ? 1 + static_cast<int>(frame) : 10001 + static_cast<int>((frame - 3000) % 2000);
    ASSERT_EQ(out[(first + frame) * 2], expected) << "frame " << frame;
  }
  EXPECT_EQ(game.engine().sound.mixer->loopMusicState(), sound::LoopMusic::Loop);
  EXPECT_EQ(game.engine().sound.music.loopIntroFile, "intro.wav");
  EXPECT_TRUE(game.engine().sound.music.mp3Saved);
}

// The 200 ms wait outlasts the 100 ms intro, so the stop comes while the loop part is sounding. It
// must also clear the stored file name, not just silence the channel.
TEST(LoopMusic, StopAndAnEmptyIntro) {
  for (const char* stop : {"loopbgmstop", "loopbgm \"\",\"\""}) {
    SoundGame game;
    game.file("intro.wav", wavOfMilliseconds(100));
    game.file("loop.wav", wavOfMilliseconds(100));
    game.play(std::string("loopbgm \"intro.wav\",\"loop.wav\"\nwait 200\n") + stop);
    ASSERT_EQ(game.error(), "") << stop;
    EXPECT_FALSE(game.channel(sound::kLoopChannel).playing) << stop;
    EXPECT_EQ(game.engine().sound.mixer->loopMusicState(), sound::LoopMusic::None) << stop;
    EXPECT_EQ(game.engine().sound.music.loopIntroFile, "") << stop;
  }
}

// Looping and being saved are separate flags: bgm and mp3loop set both, mp3 and bgmonce neither,
// mp3save and bgmsave just the second.
TEST(MusicPlayer, OnceLoopingAndSaved) {
  struct Case {
    const char* command;
    bool loop, saved;
  };
  for (const Case& test : {Case{"bgm", true, true}, Case{"mp3loop", true, true}, Case{"mp3", false, false},
                           Case{"bgmonce", false, false}, Case{"mp3save", false, true}, Case{"bgmsave", false, true}}) {
    SoundGame game;
    game.file("m.ogg", soundFixture("short.ogg"));
    game.play(std::string(test.command) + " \"m.ogg\"\nwait 500");
    ASSERT_EQ(game.error(), "") << test.command;
    const sound::MusicState& music = game.engine().sound.music;
    EXPECT_EQ(music.mp3File, "m.ogg") << test.command;
    EXPECT_EQ(music.mp3Loop, test.loop) << test.command;
    EXPECT_EQ(music.mp3Saved, test.saved) << test.command;
    // The file lasts 0.2 s: only a looping one still sounds.
    EXPECT_EQ(game.channel(sound::kMusicChannel).playing, test.loop) << test.command;
  }
}

// There is no wait before the stop, so the 500 ms file can't have ended by itself. The stored name
// must go as well, since it is part of the music state.
TEST(MusicPlayer, AnEmptyNameStopsAsBgmstopDoes) {
  for (const char* stop : {"bgm \"\"", "bgmstop", "mp3stop", "stop"}) {
    SoundGame game;
    game.file("m.wav", wavOfMilliseconds(500));
    game.play(std::string("bgm \"m.wav\"\n") + stop);
    EXPECT_FALSE(game.channel(sound::kMusicChannel).playing) << stop;
    EXPECT_EQ(game.engine().sound.music.mp3File, "") << stop;
  }
}

// The timer is reset after the music starts, so %1 measures bgmstop alone, which blocks for the
// whole fade. The file is shorter than the fade, but bgm loops it. The volume reads 80 again
// afterwards, although the fade has just taken the music down.
TEST(MusicFades, FadeOutWaitsItsTimeStopsAndRestoresTheVolume) {
  SoundGame game;
  game.file("m.wav", wavOfMilliseconds(500));
  game.play("bgmvol 80\nbgmfadeout 1000\nbgm \"m.wav\"\nresettimer\nbgmstop\ngettimer %1\ngetbgmvol %2");
  ASSERT_EQ(game.error(), "");
  EXPECT_GE(game.num(1), 1000);
  EXPECT_LE(game.num(1), 1020);
  EXPECT_EQ(game.num(2), 80);
  EXPECT_FALSE(game.channel(sound::kMusicChannel).playing);
}

TEST(MusicFades, SkipModeFadesEightTimesFaster) {
  SoundGame game;
  game.file("m.wav", wavOfMilliseconds(5000));
  game.play("bgmfadeout 800\nbgm \"m.wav\"");
  ASSERT_EQ(game.error(), "");
  Engine& engine = game.engine();
  // Skip mode is set by hand once the script is done, and the stop is called directly. The fade of
  // 800 ms should then take 800 / 8 = 100 ms on the virtual clock.
  engine.script.skipMode = true;
  uint32_t start = engine.platform.milliseconds();
  sound::stopMusicPlayer(engine);
  EXPECT_GE(engine.platform.milliseconds() - start, 100u);
  EXPECT_LE(engine.platform.milliseconds() - start, 115u);
  EXPECT_FALSE(game.channel(sound::kMusicChannel).playing);
}

// A fade time is set, but with nothing sounding neither bgmstop nor loopbgmstop may wait for it.
TEST(MusicFades, NothingPlayingMeansNoWait) {
  SoundGame game;
  game.play("bgmfadeout 1000\nresettimer\nbgmstop\nloopbgmstop\ngettimer %1");
  ASSERT_EQ(game.error(), "");
  EXPECT_LE(game.num(1), 5);
}

// The bgm command itself blocks until the fade-in is over, so %1 covers it. Volume 60 ends at
// -1000 millibels, which is 25 for each of the 40 points below 100.
TEST(MusicFades, FadeInRisesToTheMusicVolume) {
  SoundGame game;
  game.file("m.wav", wavOfMilliseconds(2000));
  game.play("bgmvol 60\nbgmfadein 500\nresettimer\nbgm \"m.wav\"\ngettimer %1\ngetbgmvol %2");
  ASSERT_EQ(game.error(), "");
  EXPECT_GE(game.num(1), 500);
  EXPECT_LE(game.num(1), 520);
  EXPECT_EQ(game.num(2), 60);
  EXPECT_NEAR(game.channel(sound::kMusicChannel).gain, sound::gainOfMillibels(-1000), 1e-4);
}

// The timer starts after the first, blocking fade-in. During the 1000 ms wait the 300 ms file
// starts again, and a restart that blocked for its 200 ms would push %1 past 1010. The channel's
// start count shows that the music is begun anew here, not repeated inside the mixer.
TEST(MusicFades, ALoopingBgmWithAFadeInRestartsWithoutBlocking) {
  SoundGame game;
  game.file("m.wav", wavOfMilliseconds(300));
  game.play("bgmfadein 200\nbgm \"m.wav\"\nresettimer\nwait 1000\ngettimer %1");
  ASSERT_EQ(game.error(), "");
  EXPECT_LE(game.num(1), 1010);
  EXPECT_GE(game.channel(sound::kMusicChannel).starts, 3);
}

TEST(MusicFades, AFadeLongerThanTheLoopEndsOnItsOwnTime) {
  // The music starts again several times while its fade-in runs; the fade still ends when its
  // time is up, at the music volume.
  for (int musicMs : {100, 300, 600}) {
    // The grid runs from a fade well inside one pass (600 ms of music, fade 100) to one that spans
    // about eight passes (100 ms of music, fade 800). A restart must neither begin the fade again,
    // which would lengthen %1, nor cut it short.
    for (int fadeMs : {100, 400, 800}) {
      const std::string name = std::to_string(musicMs) + " ms of music, fade-in " + std::to_string(fadeMs);
      SoundGame game;
      game.file("m.wav", wavOfMilliseconds(musicMs));
      game.play("bgmvol 70\nbgmfadein " + std::to_string(fadeMs) +
                "\nresettimer\nbgm \"m.wav\"\ngettimer %1\ngetbgmvol %2\nwait 50");
      ASSERT_EQ(game.error(), "") << name;
      EXPECT_GE(game.num(1), fadeMs) << name;
      EXPECT_LE(game.num(1), fadeMs + 20) << name;
      EXPECT_EQ(game.num(2), 70) << name;
      EXPECT_TRUE(game.channel(sound::kMusicChannel).playing) << name;
    }
  }
}

// The 600 ms fade-out covers some six passes of the 100 ms file, so the music has to keep
// restarting under it and then stop for good. The closing wait of 500 ms gives a stray restart
// time to show.
TEST(MusicFades, AFadeOutOfShortLoopingMusicStopsIt) {
  SoundGame game;
  game.file("m.wav", wavOfMilliseconds(100));
  game.play("bgmvol 80\nbgmfadein 50\nbgmfadeout 600\nbgm \"m.wav\"\nwait 300\nresettimer\nbgmstop\ngettimer %1\n"
            "getbgmvol %2\nwait 500");
  ASSERT_EQ(game.error(), "");
  EXPECT_GE(game.num(1), 600);
  EXPECT_LE(game.num(1), 620);
  EXPECT_EQ(game.num(2), 80);
  EXPECT_FALSE(game.channel(sound::kMusicChannel).playing);
}

// The mode set by mvline outlives the voice: the 100 ms line is over after the 200 ms wait, yet
// the next music starts without a fade and stops without one.
TEST(MusicPlayer, AfterAnMp3VoiceMusicStartsAtTheVoiceVolumeWithoutFades) {
  SoundGame game;
  game.file("voice/line.mp3", wavOfMilliseconds(100));
  game.file("m.wav", wavOfMilliseconds(1000));
  game.play("voicevol 50\nbgmfadeout 1000\nmvline\nwait 200\nbgm \"m.wav\"\nresettimer\nbgmstop\ngettimer %1");
  ASSERT_EQ(game.error(), "");
  EXPECT_TRUE(game.engine().sound.switches.mp3VoiceMode);
  EXPECT_LE(game.num(1), 5) << "no fade-out in voice mode";
  // A second game leaves the music playing, so that its gain can be read. It follows voicevol 50
  // rather than the music volume: 50 points below 100, at 25 millibels each, is -1250.
  SoundGame started;
  started.file("voice/line.mp3", wavOfMilliseconds(100));
  started.file("m.wav", wavOfMilliseconds(1000));
  started.play("voicevol 50\nmvline\nwait 200\nbgm \"m.wav\"");
  EXPECT_NEAR(started.channel(sound::kMusicChannel).gain, sound::gainOfMillibels(-1250), 1e-4);
}

TEST(WaveChannel, AVVoiceIsCutByAClickAndAWaveIsNot) {
  struct Case {
    const char* body;
    bool cut;
  };
  // Both cases play the same file on the same channel, so the command alone decides whether a
  // click cuts it. At 5000 ms the sound outlasts the script unless it is cut.
  for (const Case& test : {Case{"vline\nclick", true}, Case{"wave \"voice\\line.wav\"\nclick", false}}) {
    SoundGame game;
    game.file("voice/line.wav", wavOfMilliseconds(5000));
    game.play(test.body, "", "wait click 10 10\n");
    EXPECT_EQ(game.run.status, base::ExitStatus::Normal) << test.body;
    ASSERT_EQ(game.error(), "") << test.body;
    EXPECT_EQ(game.channel(sound::kWaveChannel).playing, !test.cut) << test.body;
  }
}

// After 350 ms a file of 100 ms can be sounding only if it repeats. Voices use this channel too,
// so voiceIsPlaying has to look at more than whether it is busy.
TEST(WaveChannel, LoopsAndStops) {
  SoundGame game;
  game.file("w.wav", wavOfMilliseconds(100));
  game.play("waveloop \"w.wav\"\nwait 350");
  EXPECT_TRUE(game.channel(sound::kWaveChannel).playing);
  EXPECT_TRUE(game.engine().sound.music.waveLoop);
  EXPECT_FALSE(sound::voiceIsPlaying(game.engine())) << "a looping wave is no voice";
  SoundGame stopped;
  stopped.file("w.wav", wavOfMilliseconds(100));
  stopped.play("waveloop \"w.wav\"\nwavestop");
  EXPECT_FALSE(stopped.channel(sound::kWaveChannel).playing);
  EXPECT_EQ(stopped.engine().sound.music.waveFile, "");
}

TEST(Midi, PlaysAndStops) {
  // One note of half a second (a quarter at 120 beats a minute), format 0.
  const std::string track =
      std::string("\x00\x90\x3c\x64", 4) + std::string("\x83\x60\x80\x3c\x00", 5) + std::string("\x00\xff\x2f\x00", 4);
  // The explicit lengths keep the zero bytes inside the literals. The note-off's delta, 83 60, is
  // 3 * 128 + 96 = 480 ticks, one quarter at the header's division of 01 E0. The track length is
  // written as three zeros and one byte, enough for these 13 bytes.
  std::string midi = std::string("MThd\0\0\0\6\0\0\0\1\1\xe0", 14) + "MTrk" + std::string("\0\0\0", 3) +
                     static_cast<char>(track.size()) + track;
  SoundGame game;
  game.file("song.mid", midi);
  game.play("play \"song.mid\"");
  ASSERT_EQ(game.error(), "");
  EXPECT_EQ(game.engine().sound.music.midiFile, "song.mid");
  EXPECT_TRUE(game.engine().sound.music.midiLoop);
  ASSERT_TRUE(game.engine().sound.midi);
  EXPECT_TRUE(game.engine().sound.midi->playing());
  SoundGame once;
  once.file("song.mid", midi);
  // The note ends at 500 ms. The checks fall at 450 ms, before it, at about 510 ms, inside the
  // release, and at about 2010 ms, when the release is over.
  once.play("playonce \"song.mid\"\nwait 450");
  ASSERT_TRUE(once.engine().sound.midi);
  EXPECT_TRUE(once.engine().sound.midi->playing());
  once.advance(60);
  EXPECT_TRUE(once.engine().sound.midi->playing()) << "the note's release rings past its half second";
  once.advance(1500);
  EXPECT_FALSE(once.engine().sound.midi->playing()) << "and ends with it, on the virtual clock";
  SoundGame stopped;
  stopped.file("song.mid", midi);
  stopped.play("playonce \"song.mid\"\nplaystop");
  EXPECT_EQ(stopped.engine().sound.music.midiFile, "");
  // After playstop the player object itself is gone, whereas a song that ends by itself leaves the
  // object in place with playing() false.
  EXPECT_FALSE(stopped.engine().sound.midi);
  SoundGame wrong;
  wrong.file("song.wav", wavOfMilliseconds(100));
  wrong.play("play \"song.wav\"");
  EXPECT_EQ(wrong.error(), "ロードエラー: ファイルsong.wavを開けません。");
}

// Puts the named tracks into the cd folder before any script runs. They hold the same 500 ms WAV
// data whatever their extension; a test that needs real Ogg data writes that file again.
class CdGame : public SoundGame {
 public:
  explicit CdGame(std::initializer_list<const char*> tracks) {
    for (const char* track : tracks) file(std::string("cd/") + track, wavOfMilliseconds(500));
  }
};

// After 1200 ms a 500 ms track is in its third pass. Playonce with the same number must not
// restart it or clear its loop flag. The count of 3 shows that the upper-case TRACK02.OGG is taken
// for a track as well.
TEST(CdTracks, PlayLoopsTheTrackAndPlayonceLeavesAPlayingOneAlone) {
  CdGame game({"track01.wav", "TRACK02.OGG", "track03.wav"});
  game.file("cd/TRACK02.OGG", soundFixture("short.ogg"));
  game.play("play \"*3\"\nwait 1200\nplayonce \"*3\"");
  ASSERT_EQ(game.error(), "");
  EXPECT_EQ(game.engine().sound.music.cdTrack, 3);
  EXPECT_TRUE(game.engine().sound.music.cdLoop);
  EXPECT_TRUE(game.channel(sound::kCdChannel).playing);
  EXPECT_EQ(game.engine().sound.cd.trackCount, 3);
}

// The state keeps the number that was asked for, 7, although the last track is what sounds. With a
// single track the number is likewise kept, but the channel stays silent.
TEST(CdTracks, ATrackBeyondTheLastPlaysTheLastAndOneTrackPlaysNothing) {
  CdGame game({"track01.wav", "track02.wav"});
  game.play("playonce \"*7\"");
  EXPECT_EQ(game.engine().sound.music.cdTrack, 7);
  EXPECT_TRUE(game.channel(sound::kCdChannel).playing);
  CdGame single({"track01.wav"});
  single.play("play \"*1\"");
  EXPECT_EQ(single.engine().sound.music.cdTrack, 1);
  EXPECT_FALSE(single.channel(sound::kCdChannel).playing);
}

TEST(CdTracks, ChangingTracksFadesOutFirstUnlessFadesAreOff) {
  struct Case {
    const char* config;  // config.txt, none when empty
    const char* fade;
    int least, most;
  };
  // A line of config.txt that begins with "cdfadeoff" makes every stop immediate.
  for (const Case& test : {Case{"", "", 1980, 2010}, Case{"", "cdfadeout 0\n", 0, 5},
                           Case{"", "cdfadeout 500\n", 1485, 1510}, Case{"cdfadeoff\r\n", "", 0, 5},
                           Case{"; sound\ncdfadeoffnow\n", "cdfadeout 500\n", 0, 5},
                           Case{"# cdfadeoff\n", "", 1980, 2010}}) {
    // Names the case in failures by its config text and fade command, as either can be empty.
    const std::string name = std::string(test.config) + "|" + test.fade;
    CdGame game({"track02.wav", "track03.wav"});
    // An empty config means that no config.txt is written at all, which is not the same as writing
    // an empty one.
    if (*test.config) game.file("config.txt", test.config);
    // The timer covers just the change from track 2 to 3. By default that is 99 steps of 10 ms and
    // a second's pause, 1990 ms; cdfadeout 500 gives about 500 + 1000. With a fade of 0, or with
    // cdfadeoff, the pause goes too.
    game.play(std::string(test.fade) + "play \"*2\"\nresettimer\nplay \"*3\"\ngettimer %1\ngetcdvol %2");
    ASSERT_EQ(game.error(), "") << name;
    EXPECT_GE(game.num(1), test.least) << name;
    EXPECT_LE(game.num(1), test.most) << name;
    EXPECT_EQ(game.num(2), 65535) << name << ": the volume comes back";
    EXPECT_EQ(game.engine().sound.music.cdTrack, 3) << name;
  }
}

// No cdfadeout is given, so without the config line these stops would be open to the default fade.
TEST(CdTracks, WithCdfadeoffInConfigEveryStopIsImmediate) {
  for (const char* stop : {"play \"*0\"", "playstop", "stop"}) {
    CdGame game({"track02.wav"});
    game.file("config.txt", "cdfadeoff\n");
    game.play(std::string("play \"*2\"\nresettimer\n") + stop + "\ngettimer %1");
    ASSERT_EQ(game.error(), "") << stop;
    EXPECT_LE(game.num(1), 5) << stop;
    EXPECT_FALSE(game.channel(sound::kCdChannel).playing) << stop;
  }
}

// A number of 0 and a star without digits both mean stop, and -1 is the state for no track. The
// fade is set to 0 so that the stops take effect at once.
TEST(CdTracks, StarZeroOrNoDigitsStop) {
  for (const char* stop : {"play \"*0\"", "play \"*\"", "playstop", "stop"}) {
    CdGame game({"track02.wav"});
    game.play(std::string("cdfadeout 0\nplay \"*2\"\n") + stop);
    EXPECT_EQ(game.engine().sound.music.cdTrack, -1) << stop;
    EXPECT_FALSE(game.channel(sound::kCdChannel).playing) << stop;
  }
}

// With no track files the command is not an error: track and loop flag are stored as if the track
// were playing, and the wait doesn't wear them away.
TEST(CdTracks, WithoutFilesTheStateIsKept) {
  SoundGame game;
  game.play("cdfadeout 0\nplay \"*5\"\nwait 500");
  ASSERT_EQ(game.error(), "");
  EXPECT_EQ(game.engine().sound.music.cdTrack, 5);
  EXPECT_TRUE(game.engine().sound.music.cdLoop);
}

TEST(CdTracks, SwitchingCdOffAndOnStartsTheTrackAgain) {
  CdGame game({"track02.wav", "track05.wav"});
  game.play("cdfadeout 0\nplay \"*5\"\nwait 100");
  // Switching off silences the channel but leaves cdTrack at 5. That number is what switching on
  // again has to go by, so it must not be cleared here.
  sound::cdAudioSwitch(game.engine(), false);
  EXPECT_FALSE(game.channel(sound::kCdChannel).playing);
  EXPECT_EQ(game.engine().sound.music.cdTrack, 5);
  sound::cdAudioSwitch(game.engine(), true);
  EXPECT_TRUE(game.channel(sound::kCdChannel).playing);
}

// A volume below the range is clamped, so -5 reads back as 0. The restore volume is kept apart
// from the current one and takes effect at restorecdvol; -1 means that none is set.
TEST(CdTracks, VolumeCommands) {
  SoundGame game;
  game.play("setcdvol 30000\ngetcdvol %1\nsetcdvol -5\ngetcdvol %2\nsetcdrestorevol 1234\nrestorecdvol\ngetcdvol %3\n"
            "resetcdrestorevol");
  ASSERT_EQ(game.error(), "");
  EXPECT_EQ(game.num(1), 30000);
  EXPECT_EQ(game.num(2), 0);
  EXPECT_EQ(game.num(3), 1234);
  EXPECT_EQ(game.engine().sound.cd.restoreVolume, -1);
}

}  // namespace
}  // namespace torvane::testing

namespace torvane::testing {
namespace {

TEST(SavedMusic, StopsAtOnceAndStartsAgainFromTheSavedState) {
  CdGame game({"track02.wav"});
  game.file("w.wav", wavOfMilliseconds(300));
  game.file("m.wav", wavOfMilliseconds(300));
  game.file("intro.wav", wavOfMilliseconds(300));
  game.file("loop.wav", wavOfMilliseconds(300));
  // Fills the CD, wave, music and loop-music channels and one effect channel, with a fade-out time
  // set that an ordinary stop would have to wait for.
  game.play("bgmfadeout 1000\nplay \"*2\"\nwaveloop \"w.wav\"\nbgm \"m.wav\"\nloopbgm \"intro.wav\",\"loop.wav\"\n"
            "dwaveloop 7,\"w.wav\"");
  ASSERT_EQ(game.error(), "");
  Engine& engine = game.engine();
  // A copy, not a reference: stopping resets the engine's own state, and restartMusic needs the
  // values from before.
  const sound::MusicState saved = engine.sound.music;
  uint32_t before = engine.platform.milliseconds();
  sound::stopAllSoundAtOnce(engine);
  // The clock must not move by even a millisecond. The fade-out setting has to come through
  // unchanged, so skipping the fade can't leave it at zero.
  EXPECT_EQ(engine.platform.milliseconds(), before) << "no fades";
  EXPECT_EQ(engine.sound.switches.musicFadeOutMs, 1000);
  // Channel 7 carries the looping effect. It has to stop with the rest, but it is left out of the
  // check after the restart, which looks at music channels.
  for (int channel : {7, sound::kWaveChannel, sound::kMusicChannel, sound::kLoopIntroChannel, sound::kCdChannel})
    EXPECT_FALSE(game.channel(channel).playing) << channel;
  EXPECT_EQ(engine.sound.music.cdTrack, -1);
  sound::restartMusic(engine, saved);
  // Loop music comes back on its intro channel, so it starts from the intro again and not from the
  // loop part.
  for (int channel : {sound::kWaveChannel, sound::kMusicChannel, sound::kLoopIntroChannel, sound::kCdChannel})
    EXPECT_TRUE(game.channel(channel).playing) << channel;
  EXPECT_EQ(engine.sound.music.cdTrack, 2);
  EXPECT_TRUE(engine.sound.music.mp3Saved);
  EXPECT_EQ(engine.sound.music.loopLoopFile, "loop.wav");
}

}  // namespace
}  // namespace torvane::testing

namespace torvane::testing {
namespace {

// Tracks 2 and 4 exist, so 3 is a gap within the disc. The looping play tries it again during the
// wait, and the exact comparison of stderr allows one line and no repeat. The track number stays 3
// although nothing could be played.
TEST(CdTracks, AMissingTrackOfTheDiscIsReportedOnceWhileItsLoopRetries) {
  CdGame game({"track02.wav", "track04.wav"});
  ::testing::internal::CaptureStderr();
  game.play("cdfadeout 0\nplay \"*3\"\nwait 1000");
  // Capture ends before the first assertion, so a failure there can't leave stderr redirected for
  // later tests.
  std::string warnings = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(game.error(), "");
  EXPECT_EQ(warnings, "torvane: cd\\track03: no such track file\n");
  EXPECT_EQ(game.engine().sound.music.cdTrack, 3);
}

}  // namespace
}  // namespace torvane::testing
