// DirectSound channels, voices, volumes and the worker, on the virtual clock.

#include "sound/sound_state.h"
#include "sound/voice_shortcuts.h"
#include "support/sound_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace torvane::testing {
namespace {

// Where a test needs a game, it writes files into a SoundGame, runs a short script with play, and
// then reads channels, variables or the error text from the engine that play leaves behind. Files
// and the beforeStart hook have to be in place before play; advance moves the clock on afterwards,
// as here from 1490 ms to the voice's end at 1500. Other tests call the volume functions or the
// decoder directly. The later groups cover the volume commands, the lowering of music under a
// voice, and plug-ins that decode further file types.
TEST(SoundChannels, AVoiceLastsAsLongAsItsFileOnTheVirtualClock) {
  SoundGame game;
  game.file("voice/hello.wav", wavOfMilliseconds(1500));
  game.play("dvhello\nwait 1490");
  ASSERT_EQ(game.error(), "");
  EXPECT_TRUE(sound::dsIsPlaying(game.engine(), sound::kVoiceChannel));
  game.advance(10);
  EXPECT_FALSE(sound::dsIsPlaying(game.engine(), sound::kVoiceChannel));
}

TEST(SoundChannels, AutoModeWaitsForTheVoiceToEnd) {
  SoundGame game;
  game.file("voice/hello.wav", wavOfMilliseconds(1500));
  game.beforeStart = [](Engine& engine) {
    engine.script.autoMode = true;
    // With no automatic waiting time of its own, the text adds nothing, and the measured time is
    // that of the voice alone.
    engine.text.autoModeTime = 0;
  };
  game.play("dvhello\nresettimer\n!s0あ@\ngettimer %1");
  ASSERT_EQ(game.error(), "");
  // The timer is reset just after the voice starts, so %1 holds how long the @ waited: the file's
  // 1500 ms, with up to 15 ms of slack for the steps of the clock.
  EXPECT_GE(game.num(1), 1500);
  EXPECT_LE(game.num(1), 1515);
}

TEST(SoundChannels, FinishedOneShotsAreReleasedByTheSoundTick) {
  SoundGame game;
  game.file("se.wav", wavOfMilliseconds(100));
  // The wait is three times the length of the file. The one-shot on channel 3 has long ended and
  // must be unloaded, while the looping channel 4 is still playing.
  game.play("dwave 3,\"se.wav\"\ndwaveloop 4,\"se.wav\"\nwait 300");
  ASSERT_EQ(game.error(), "");
  EXPECT_FALSE(game.channel(3).loaded);
  EXPECT_TRUE(game.channel(4).playing);
  EXPECT_TRUE(game.channel(4).loop);
}

TEST(SoundChannels, LoadThenPlayAndStop) {
  SoundGame game;
  game.file("se.wav", wavOfMilliseconds(1000));
  game.play("dwaveload 5,\"se.wav\"\nwait 100");
  EXPECT_TRUE(game.channel(5).loaded);
  EXPECT_FALSE(game.channel(5).playing);
  SoundGame played;
  played.file("se.wav", wavOfMilliseconds(1000));
  // After 2500 ms a file of 1000 ms can only be playing because it loops.
  played.play("dwaveload 5,\"se.wav\"\ndwaveplayloop 5\nwait 2500");
  EXPECT_TRUE(played.channel(5).playing);
  SoundGame stopped;
  stopped.file("se.wav", wavOfMilliseconds(1000));
  stopped.play("dwave 5,\"se.wav\"\ndwavestop 5");
  // Stopping also unloads the channel; a later play would need the file loaded again.
  EXPECT_FALSE(stopped.channel(5).loaded);
}

TEST(SoundChannels, ChvolHoldsUntilTheChannelIsPlayedAgain) {
  SoundGame game;
  game.file("se.wav", wavOfMilliseconds(1000));
  game.play("sevol 80\ndwaveload 3,\"se.wav\"\nchvol 3,50\nmov %1,0");
  ASSERT_EQ(game.error(), "");
  // Attenuation is 100 minus the volume: chvol 50 gives 50, in place of the 20 that sevol 80
  // stands for. Playing the channel again below brings the 20 back.
  EXPECT_EQ(game.channel(3).attenuation, 50);
  sound::dsPlay(game.engine(), 3, false);
  EXPECT_EQ(game.channel(3).attenuation, 20);
}

TEST(SoundChannels, VolumesFollowTheDecibelRule) {
  SoundGame game;
  game.file("se.wav", wavOfMilliseconds(1000));
  game.play("sevol 60\ndwave 3,\"se.wav\"");
  // Attenuation 40: −1000 hundredths of a decibel, a tenth of a bel.
  EXPECT_NEAR(game.channel(3).gain, 0.3162f, 0.0005f);
  // Volume zero is true silence and not the end of the slope. At 25 hundredths of a decibel per
  // point, attenuation 50 gives -1250, but 100 would give only -2500, which could still be heard.
  EXPECT_FLOAT_EQ(sound::gainOfMillibels(sound::directSoundMillibels(100)), 0.0f);
  EXPECT_EQ(sound::directSoundMillibels(50), -1250);
  EXPECT_EQ(sound::musicPlayerMillibels(100), -9999);
}

TEST(SoundChannels, ChannelsOutsideTheSetAreIgnored) {
  SoundGame game;
  game.file("se.wav", wavOfMilliseconds(100));
  game.play("dwave 52,\"se.wav\"\ndwave -1,\"se.wav\"\nchvol 99,50\ndwavestop 1000\nmov %1,1");
  EXPECT_EQ(game.error(), "");
  // Shows that the script ran past all four commands to its last line.
  EXPECT_EQ(game.num(1), 1);
}

TEST(SoundChannels, SoundOffAndSkipModeKeepEffectsSilentUnlessDemoMode) {
  struct Case {
    const char* name;
    bool soundOn, skip;
    const char* define;
    bool plays;
  };
  // The skip_demo case differs from skip only by its define line, so it shows that mode_wave_demo
  // lifts the silence of skip mode.
  for (const Case& test : {Case{"on", true, false, "", true}, Case{"off", false, false, "", false},
                           Case{"skip", true, true, "", false}, Case{"skip_demo", true, true, "mode_wave_demo", true}}) {
    SoundGame game;
    game.file("se.wav", wavOfMilliseconds(1000));
    game.file("m.wav", wavOfMilliseconds(1000));
    game.file("voice/hello.wav", wavOfMilliseconds(1000));
    // The script is empty because the switches are set on the engine once it is running; the
    // sounds are then started by direct calls.
    game.play("", test.define);
    Engine& engine = game.engine();
    engine.sound.switches.soundEffectsOn = test.soundOn;
    engine.script.skipMode = test.skip;
    // The missing voice is never looked up when it would not play.
    if (!test.plays) sound::playVoiceShortcut(engine, sound::VoiceShortcut::Channel0, "missing");
    sound::playOnChannel(engine, 3, "se.wav", false);
    sound::playVoiceShortcut(engine, sound::VoiceShortcut::Wave, "hello");
    sound::playMusic(engine, "m.wav", sound::Looping::Yes);
    EXPECT_EQ(game.channel(3).playing, test.plays) << test.name;
    EXPECT_EQ(game.channel(sound::kWaveChannel).playing, test.plays) << test.name;
    // Checked in the silent cases too: neither the effects switch nor skip mode may hold back the
    // music channel.
    EXPECT_TRUE(game.channel(sound::kMusicChannel).playing) << test.name << ": music always plays";
  }
}

TEST(SoundChannels, MissingAndDamagedFiles) {
  struct Case {
    const char* name;
    const char* define;
    const char* body;
    const char* error;
  };
  // An empty error means that the script must run through and leave channel 1 and the voice
  // silent. The nodv rows mark its limits: it hides missing files for dwave, dwaveloop and dv, but
  // not for wave, dwaveload or loopbgm. The two loopbgm rows leave out first the intro and then
  // the loop, since either may be missing.
  const Case cases[] = {
      {"missing_dwave", "", "dwave 1,\"nope.wav\"", "ロードエラー: ファイルnope.wavを開けません。"},
      {"missing_voice", "", "dvnope", "ロードエラー: ファイルvoice\\nope.wavを開けません。"},
      {"wrong_extension", "", "wave \"se.mp3\"", "ロードエラー: ファイルse.mp3を開けません。"},
      {"nodv_silences_dwave", "nodv", "dwave 1,\"nope.wav\"\ndvnope", ""},
      {"nodv_silences_dwaveloop", "nodv", "dwaveloop 1,\"nope.wav\"", ""},
      {"nodv_not_for_wave", "nodv", "wave \"nope.wav\"", "ロードエラー: ファイルnope.wavを開けません。"},
      {"nodv_not_for_dwaveload", "nodv", "dwaveload 1,\"nope.wav\"", "ロードエラー: ファイルnope.wavを開けません。"},
      {"nodv_not_for_loopbgm", "nodv", "loopbgm \"nope.wav\",\"intro.wav\"",
       "ロードエラー: ファイルnope.wavを開けません。"},
      {"nodv_not_for_the_loop_of_loopbgm", "nodv", "loopbgm \"intro.wav\",\"nope.wav\"",
       "ロードエラー: ファイルnope.wavを開けません。"},
      {"noloaderror_silences_all", "noloaderror", "wave \"nope.wav\"\nbgm \"nope.ogg\"\nloopbgm \"a.wav\",\"b.wav\"", ""},
      {"damaged_plays_nothing", "", "dwave 1,\"bad.wav\"\nwave \"bad.wav\"", ""},
      {"nothing_decoded_plays_nothing", "", "dwave 1,\"empty.wav\"\nwait 10", ""},
  };
  for (const Case& test : cases) {
    SoundGame game;
    game.file("bad.wav", "RIFF\x10\0\0\0WAVEfmt \xff\xff\xff\x7f" + std::string(40, '\x01'));
    // The file exists and holds valid WAV data, so the error expected for se.mp3 comes from its
    // extension and not from its absence.
    game.file("se.mp3", wavOfMilliseconds(100));
    game.file("intro.wav", wavOfMilliseconds(100));
    // An ADPCM file whose blocks decode to no frame at all.
    game.file("empty.wav", soundFixture("empty-data.wav"));
    game.play(test.body, test.define);
    EXPECT_EQ(game.error(), test.error) << test.name;
    if (!*test.error) {
      EXPECT_FALSE(game.channel(1).playing) << test.name;
      EXPECT_FALSE(sound::voiceIsPlaying(game.engine())) << test.name;
    }
  }
}

TEST(SoundChannels, DecodesEveryWavLayoutToTheMixerFormat) {
  struct Case {
    WavFormat format;
    int frames;
  };
  // The frame counts are a tenth of each rate, rounded down: 1102 frames at 11025 Hz become about
  // 4408 at 44100 Hz, which is why the length is compared with a tolerance.
  for (const Case& test : {Case{{44100, 2, 16}, 4410}, Case{{22050, 2, 8}, 2205}, Case{{11025, 1, 16}, 1102}}) {
    std::string bytes = wavFile(test.frames, test.format, [](int, int) { return 8192; });
    std::string reason;
    // The span only views the string's bytes, so the string has to outlive the call.
    auto sound = platform::decodeSound(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), reason);
    ASSERT_TRUE(sound) << reason;
    // Each lasts a tenth of a second at 44100 Hz, whatever its own rate.
    EXPECT_NEAR(static_cast<double>(sound->frames()), 4410.0, 8.0) << test.format.rate;
    // The input is one constant level, which a change of rate must leave alone. An 8-bit step is
    // worth 256 on the 16-bit scale, so 300 allows an error of about one such step.
    EXPECT_NEAR(sound->samples[100], 8192, 300) << test.format.rate;
  }
}

TEST(SoundChannels, CompressedWavsAreConvertedWhenLoaded) {
  struct Case {
    const char* name;
    int samples;  // at 8000 Hz, mono: 50 ms of a 440 Hz tone, ADPCM padded to whole blocks
  };
  for (auto [name, samples] : {Case{"ima.wav", 505}, Case{"ms.wav", 500}, Case{"ulaw.wav", 400}}) {
    std::string bytes = soundFixture(name);
    std::string reason;
    auto sound = platform::decodeSound(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), reason);
    ASSERT_TRUE(sound) << name << ": " << reason;
    // For ulaw.wav, 400 samples at 8000 Hz are 50 ms, or 2205 frames at 44100 Hz. The 505 samples
    // of ima.wav come to about 2784.
    EXPECT_NEAR(static_cast<double>(sound->frames()), samples * 44100.0 / 8000, 6.0) << name;
    int16_t loudest = *std::max_element(sound->samples.begin(), sound->samples.end());
    // The right length alone would also fit a silent result; a loud peak shows that the tone
    // itself was decoded.
    EXPECT_GT(loudest, 10000) << name;
    // Samples are interleaved left and right, so the first two belong to the same frame.
    EXPECT_EQ(sound->samples[0], sound->samples[1]) << name << ": mono on both sides";
  }
}

TEST(SoundChannels, AChunkLongerThanTheFileIsCutToIt) {
  // Its data chunk claims almost 4 GB; the file holds a few hundred bytes of IMA ADPCM.
  std::string bytes = soundFixture("huge-data-chunk.wav");
  std::string reason;
  auto sound = platform::decodeSound(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), reason);
  ASSERT_TRUE(sound) << reason;
  EXPECT_GT(sound->frames(), 0u);
  // Ten thousand frames are under a quarter of a second; a length taken from the chunk's own claim
  // would be far beyond that.
  EXPECT_LT(sound->frames(), 10000u);
}

TEST(SoundChannels, AnOggShorterThanASecondLastsASecond) {
  SoundGame game;
  game.file("short.ogg", soundFixture("short.ogg"));
  game.play("dwave 2,\"short.ogg\"\nwait 900");
  ASSERT_EQ(game.error(), "");
  EXPECT_TRUE(sound::dsIsPlaying(game.engine(), 2));
  // Brings the time to 1010 ms, just past the full second that the channel counts for this file.
  game.advance(110);
  EXPECT_FALSE(sound::dsIsPlaying(game.engine(), 2));
}

TEST(SoundVolumes, CommandsAndQueries) {
  SoundGame game;
  // The four values differ, so a getter that read another command's volume would be noticed; 0 and
  // 100 are the two ends of the allowed range.
  game.play("bgmvol 80\ngetbgmvol %1\nvoicevol 30\ngetvoicevol %2\nsevol 0\ngetsevol %3\nmp3vol 100\ngetmp3vol %4");
  ASSERT_EQ(game.error(), "");
  EXPECT_EQ(game.num(1), 80);
  EXPECT_EQ(game.num(2), 30);
  EXPECT_EQ(game.num(3), 0);
  EXPECT_EQ(game.num(4), 100);
}

TEST(SoundVolumes, ErrorsByTitleAndMessage) {
  struct Case {
    const char* body;
    const char* error;
  };
  // The volumes tried lie just outside 0 to 100. The getters refuse a string variable as well as a
  // plain number, and getmp3vol reports its error under the name getbgmvol.
  for (const Case& test : {Case{"bgmvol 101", "エラー: ボリュームは０～１００です。"},
                           Case{"voicevol -1", "エラー: ボリュームは０～１００です。"},
                           Case{"chvol 3,101", "エラー: ボリュームは０～１００です。"},
                           Case{"getvoicevol $1", "構文エラー: getvoicevolの第一引数は数字変数です。"},
                           Case{"getsevol 1", "構文エラー: getsevolの第一引数は数字変数です。"},
                           Case{"getmp3vol 1", "構文エラー: getbgmvolの第一引数は数字変数です。"},
                           Case{"getcdvol 1", "構文エラー: getcdvolの第一引数は数字変数です。"}}) {
    SoundGame game;
    game.play(test.body);
    EXPECT_EQ(game.error(), test.error) << test.body;
  }
}

TEST(SoundVolumes, TooManySoundPressPlugins) {
  std::string define;
  for (int i = 0; i < 51; ++i) define += "soundpressplgin \"Lib" + std::to_string(i) + ".dll|XYZ\"\n";
  SoundGame game;
  game.play("", define);
  EXPECT_EQ(game.error(), "エラー: Sound press plug-in設定が多すぎます。");
  SoundGame fifty;
  // Cuts the define text at its last plug-in line, which leaves entries 0 to 49: fifty are
  // accepted, the fifty-first is the error above.
  fifty.play("", define.substr(0, define.rfind("soundpressplgin")));
  EXPECT_EQ(fifty.error(), "");
  // Entries are stored in lower case, file name and extension alike.
  EXPECT_EQ(fifty.engine().sound.soundPressPlugins.back(), "lib49.dll|xyz");
}

TEST(SoundDucking, AVoiceBringsTheMusicToHalfAndBackInStepsOfTwo) {
  SoundGame game;
  game.file("intro.wav", wavOfMilliseconds(100));
  game.file("loop.wav", wavOfMilliseconds(1000));
  game.file("voice/hello.wav", wavOfMilliseconds(1000));
  game.play("bgmdownmode 1\nloopbgm \"intro.wav\",\"loop.wav\"\ndvhello\nwait 5");
  ASSERT_EQ(game.error(), "");
  std::vector<int> attenuations;
  // Two seconds in steps of 10 ms cover the whole course: the voice lasts about the first half,
  // and the rest is left for the music to come back.
  for (int step = 0; step < 200; ++step) {
    attenuations.push_back(sound::currentMusicAttenuation(game.engine()));
    game.advance(10);
  }
  // The intro ends after 100 ms, while the music is still being lowered, so the change to the loop
  // file must not cause a jump either.
  for (size_t i = 1; i < attenuations.size(); ++i)
    EXPECT_LE(std::abs(attenuations[i] - attenuations[i - 1]), 2) << "at " << i * 10 << " ms";
  EXPECT_EQ(*std::max_element(attenuations.begin(), attenuations.end()), 50);
  // At no more than 2 points per 10 ms, the way to 50 takes at least 250 ms. Sample 50 is taken
  // about 505 ms in, when that is over and the voice still has about half its length to go.
  EXPECT_EQ(attenuations[50], 50) << "half loudness while the voice plays";
  EXPECT_EQ(attenuations.back(), 0) << "full again after the voice";
  EXPECT_EQ(game.channel(sound::kLoopChannel).attenuation, 0);
}

TEST(SoundDucking, AnOpenMovieKeepsTheMusicUp) {
  SoundGame game;
  game.file("intro.wav", wavOfMilliseconds(100));
  game.file("loop.wav", wavOfMilliseconds(1000));
  game.file("voice/hello.wav", wavOfMilliseconds(1000));
  game.beforeStart = [](Engine& engine) { engine.movie.movieGraphOpen = true; };
  game.play("bgmdownmode 1\nloopbgm \"intro.wav\",\"loop.wav\"\ndvhello\nwait 5");
  ASSERT_EQ(game.error(), "");
  int quietest = 100;
  for (int step = 0; step < 50; ++step) {
    // Turns attenuation into loudness, so 100 means untouched. The 50 steps last 500 ms, within
    // the 1000 ms of the voice, so its end cannot hide a lowering.
    quietest = std::min(quietest, 100 - sound::currentMusicAttenuation(game.engine()));
    game.advance(10);
  }
  EXPECT_EQ(quietest, 100) << "no ducking while the movie's graph is open";
  game.engine().movie.movieGraphOpen = false;
}

}  // namespace
}  // namespace torvane::testing

namespace torvane::testing {
namespace {

TEST(SoundVolumes, VolumesSetFromOutsideReachTheChannels) {
  SoundGame game;
  game.file("se.wav", wavOfMilliseconds(1000));
  game.file("m.wav", wavOfMilliseconds(1000));
  game.play("dwaveload 4,\"se.wav\"\nbgm \"m.wav\"");
  sound::Volumes& volumes = game.engine().sound.volumes;
  volumes.voiceAttenuation = 10;
  volumes.effectAttenuation = 140;  // out of range, as a damaged envdata could hold
  volumes.musicAttenuation = 30;
  // The fields above were written directly, without the range check of the volume commands, so
  // limiting them falls to this call: 140 arrives at channel 4 as 100.
  sound::applyVolumes(game.engine());
  EXPECT_EQ(game.channel(sound::kVoiceChannel).attenuation, 10);
  EXPECT_EQ(game.channel(4).attenuation, 100);
  EXPECT_EQ(sound::currentMusicAttenuation(game.engine()), 30);
  // Attenuation 30 at 25 hundredths of a decibel per point is -750.
  EXPECT_NEAR(game.channel(sound::kMusicChannel).gain, sound::gainOfMillibels(-750), 1e-4);
}

}  // namespace
}  // namespace torvane::testing

namespace torvane::testing {
namespace {

TEST(SoundPress, APluginDecodesItsExtensionForTheChannels) {
  SoundGame game;
  // The script names TestPress.dll while the file is testpress.so: the name is matched in lower
  // case and with the platform's library ending.
  std::filesystem::copy_file(TORVANE_TEST_SOUND_PRESS, game.game.path() / "testpress.so");
  // With five bytes ahead of the RIFF header this is no plain WAV, so it can only play through the
  // plug-in.
  game.file("se.snd", "PRESS" + wavOfMilliseconds(1000));
  GameFolder temporary;
  // Gives the engine an empty temporary folder, so that the check for the leftover file below
  // looks in the right place.
  game.beforeStart = [&](Engine& engine) { engine.host.tempFolder = temporary.path(); };
  game.play("dwave 3,\"se.snd\"\nwave \"se.snd\"", "soundpressplgin \"TestPress.dll|SND\"");
  ASSERT_EQ(game.error(), "");
  EXPECT_TRUE(game.channel(3).playing);
  EXPECT_TRUE(game.channel(sound::kWaveChannel).playing);
  EXPECT_FALSE(std::filesystem::exists(temporary.path() / "Torvtmp.wav")) << "the decoded file is removed";
  // The same file without the plug-in line: its extension is then unknown, and the load fails
  // although the file is there.
  SoundGame without;
  without.file("se.snd", "PRESS" + wavOfMilliseconds(1000));
  without.play("dwave 3,\"se.snd\"");
  EXPECT_EQ(without.error(), "ロードエラー: ファイルse.sndを開けません。");
}

}  // namespace
}  // namespace torvane::testing
