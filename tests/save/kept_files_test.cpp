// The kept files byte by byte for small states, written out here item by item: gloval.sav,
// envdata, kidoku.dat and a name log.

#include "base/cp932.h"
#include "save/persistent.h"
#include "support/in_process.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

using base::sjis;

// Checks the files that outlive a single game by comparing them with byte strings assembled by
// hand. Most tests start an engine over a temporary folder, change its state directly, call
// saveGlobalData and read the file back. One goes the other way: it writes envdata before the
// engine starts and then looks at the fields start-up filled. Whatever start-up should read must
// therefore be in the folder before prepareInProcess.
struct Bytes {
  std::string bytes;
  Bytes& i32(int32_t value) {
    // Low byte first. The cast to unsigned makes the shift fill with zeros for negative values
    // too, so -2 gives FE FF FF FF.
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(static_cast<uint32_t>(value) >> shift & 0xFF);
    return *this;
  }
  Bytes& str(const std::string& text) {
    bytes += text;
    // Added for an empty text as well, so str("") is one byte and not nothing.
    bytes += '\0';
    return *this;
  }
};

TEST(KeptFiles, GlobalsHoldEveryVariableFromTheBorderUp) {
  GameFolder game;
  // The header's border leaves only the last two variables global.
  game.writeScript("0.txt", ";value4094\n" + gameScript("", "globalon"));
  InProcessRun run = prepareInProcess(game);
  ASSERT_FALSE(run.error);
  ASSERT_EQ(run.engine->script.globalBorder, 4094);
  run.engine->variables.setNum(4094, -2);
  run.engine->variables.setStr(4095, "ab");
  run.engine->variables.setNum(0, 9);  // a local: not kept
  save::saveGlobalData(*run.engine);
  // Each variable gives its number and then its string, even when unset: 4 + 1 bytes for 4094 and
  // 4 + 3 for 4095.
  EXPECT_EQ(game.readBytes("gloval.sav"), Bytes().i32(-2).str("").i32(0).str("ab").bytes);
}

TEST(KeptFiles, EnvironmentHoldsThePreferencesInOrder) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(""));
  InProcessRun run = prepareInProcess(game);
  ASSERT_FALSE(run.error);
  Engine& engine = *run.engine;
  engine.sound.switches.soundEffectsOn = false;
  engine.sound.volumes = {.voiceAttenuation = 20, .effectAttenuation = 30, .musicAttenuation = 40};
  engine.sound.switches.musicDucking = 1;
  engine.text.menuSpeed = 0;
  engine.text.clickPage = true;
  engine.fonts.defaultTextFace = sjis("ＭＳ 明朝");
  engine.sound.cd.cdDrive = "D:\\";
  engine.text.readSkipStop = false;
  engine.saves.saveFolder = "saves";
  engine.text.autoModeTime = 1500;
  save::saveGlobalData(engine);
  Bytes expected;
  // The file holds volumes, not attenuations: 100 less 20, 30 and 40 gives 80, 70 and 60.
  expected.i32(0).i32(0).i32(0).i32(1).str(sjis("ＭＳ 明朝")).i32(1).str("D:\\").i32(80).i32(70).i32(60);
  expected.i32(0).i32(1).str("saves").i32(1500);
  EXPECT_EQ(game.readBytes("envdata"), expected.bytes);
}

TEST(KeptFiles, EnvironmentIsReadBackAndApplied) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(""));
  Bytes file;
  file.i32(0).i32(0).i32(2).i32(1).str(sjis("ＭＳ 明朝")).i32(0).str("E:\\").i32(10).i32(20).i32(30);
  file.i32(0).i32(2).str("").i32(250);
  // Must come before prepareInProcess, because the checks follow it with no further call that
  // reads the file.
  game.writeBytes("envdata", file.bytes);
  InProcessRun run = prepareInProcess(game);
  ASSERT_FALSE(run.error);
  Engine& engine = *run.engine;
  EXPECT_EQ(engine.text.menuSpeed, 2);
  EXPECT_TRUE(engine.text.clickPage);
  EXPECT_EQ(engine.fonts.defaultTextFace, sjis("ＭＳ 明朝"));
  EXPECT_FALSE(engine.sound.cd.cdAudioOn);
  EXPECT_FALSE(engine.sound.switches.soundEffectsOn);
  EXPECT_EQ(engine.sound.cd.cdDrive, "E:\\");
  EXPECT_EQ(engine.sound.volumes.voiceAttenuation, 90);
  EXPECT_EQ(engine.sound.volumes.musicAttenuation, 70);
  EXPECT_FALSE(engine.text.readSkipStop);
  EXPECT_EQ(engine.sound.switches.musicDucking, 2);
  EXPECT_EQ(engine.text.autoModeTime, 250);
}

TEST(KeptFiles, NothingOfThePlayersIsReplacedBeforeStartUpReadIt) {
  GameFolder game;
  // The unknown command makes start-up end in an error, which is the state this test needs.
  game.writeScript("0.txt", gameScript("", "nosuchcommand"));
  game.writeBytes("envdata", "the player's own");
  InProcessRun run = prepareInProcess(game);
  ASSERT_TRUE(run.error);
  save::saveGlobalData(*run.engine);
  EXPECT_EQ(game.readBytes("envdata"), "the player's own");
}

TEST(KeptFiles, ReadFlagsAreTheRawBitArray) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("", "kidokuskip"));
  InProcessRun run = prepareInProcess(game);
  ASSERT_FALSE(run.error);
  std::vector<uint8_t>& flags = run.engine->text.readFlags;
  // Clears whatever start-up marked, so that only the two bytes set below differ from zero.
  std::fill(flags.begin(), flags.end(), 0);
  flags[0] = 0x81;
  flags.back() = 0x40;
  save::saveGlobalData(*run.engine);
  // Sized from the flags alone: a header, a count or a trailer in the file would make the
  // comparison fail.
  std::string expected(flags.size(), '\0');
  expected[0] = '\x81';
  expected.back() = '\x40';
  EXPECT_EQ(game.readBytes("kidoku.dat"), expected);
}

TEST(KeptFiles, LabelLogIsTheCountThenMaskedNamesInQuotes) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("", "labellog"));
  InProcessRun run = prepareInProcess(game);
  ASSERT_FALSE(run.error);
  run.engine->nameLogs.labels.clear();
  // Added in lower case but logged in upper case: 'A' is 0x41, which masked becomes 0x63, and 'B'
  // 0x42 becomes 0x60.
  run.engine->nameLogs.labels.add("ab");
  save::saveGlobalData(*run.engine);
  // "AB" with every byte XORed with 0x22.
  EXPECT_EQ(game.readBytes("Torvllog.dat"), "1\n\"\x63\x60\"");
}

}  // namespace
}  // namespace torvane::testing
