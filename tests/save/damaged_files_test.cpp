// Save and kept files that are short, damaged or made for another script: refused or read as
// far as they go, never a crash, and the file itself is kept.

#include "base/cp932.h"
#include "save/name_logs.h"
#include "save/persistent.h"
#include "save/save_game.h"
#include "save/save_record.h"
#include "script/executor.h"
#include "support/in_process.h"

#include <gtest/gtest.h>

#include <random>

namespace torvane::testing {
namespace {

using base::sjis;

// A game stopped in the middle of its first page, with slot 1 saved there.
struct SavedGame {
  // The folder outlives the run, since members are destroyed in reverse order.
  GameFolder game;
  InProcessRun run;
  // The undamaged bytes of save1.dat. Tests change copies of them, so each damage starts from a
  // good save.
  std::string record;
  // The default body sets %3 to 33 before the page, so a test can put another value there and see
  // whether a load brought 33 back. EXPECT is used because GoogleTest's ASSERT macros return from
  // the function, which a constructor does not allow.
  explicit SavedGame(const std::string& body = "mov %3,33\nページ\nsavegame 1\n") {
    game.writeScript("0.txt", gameScript(body, "dim ?1[2]"));
    run = runInProcess(game);
    EXPECT_FALSE(run.error);
    record = game.readBytes("save1.dat");
  }
  Engine& engine() { return *run.engine; }
  // Loads slot 1; the error message, empty when it loaded.
  std::string load() {
    // Only script errors become text. Any other exception leaves this function and fails the test.
    try {
      save::loadGame(engine(), 1);
    } catch (const script::ScriptError& error) {
      return base::sjisToUtf8(error.title) + ": " + base::sjisToUtf8(error.message);
    }
    return {};
  }
};

constexpr const char* kBroken = "エラー: セーブデータが壊れています。";

TEST(DamagedSave, AFileShortOfTheSavePointIsRefusedBeforeAnythingChanges) {
  SavedGame saved;
  ASSERT_GT(saved.record.size(), 12u);
  for (size_t length : {size_t{0}, size_t{3}, size_t{100}, saved.record.size() / 2, saved.record.size() - 1}) {
    SCOPED_TRACE(length);
    saved.game.writeBytes("save1.dat", saved.record.substr(0, length));
    saved.engine().variables.setNum(3, 77);
    saved.engine().graphics.bg_name = "kept";
    EXPECT_EQ(saved.load(), kBroken);
    EXPECT_EQ(saved.engine().variables.getNum(3), 77);
    EXPECT_EQ(saved.engine().graphics.bg_name, "kept");
    EXPECT_EQ(saved.game.readBytes("save1.dat").size(), length);
  }
}

TEST(DamagedSave, APositionTheScriptNoLongerHasIsRefused) {
  SavedGame saved;
  std::string record = saved.record;
  // Only one byte changes and the length stays the same, so the refusal comes from the position
  // and not from a short file.
  record[record.size() - 5] = 0x7F;  // a line far beyond the script's end
  saved.game.writeBytes("save1.dat", record);
  EXPECT_EQ(saved.load(), kBroken);
}

TEST(DamagedSave, ASavePointAtTheEndOfAShortenedScriptIsRefusedBeforeAnythingChanges) {
  // The script is cut right where the page began, at the start of a line or after a ':'.
  for (const char* body : {"mov %3,33\nページ\nsavegame 1\n", "mov %3,33:ページ\nsavegame 1\n"}) {
    SCOPED_TRACE(body);
    SavedGame saved(body);
    std::string& script = saved.engine().script.buffer;
    const size_t page = script.find(sjis("ページ"));
    ASSERT_NE(page, std::string::npos);
    script.resize(page);
    saved.engine().variables.setNum(3, 77);
    EXPECT_EQ(saved.load(), kBroken);
    EXPECT_EQ(saved.engine().variables.getNum(3), 77);
  }
}

// Items 67 and 68, the overlays: 100 bars of seven numbers and 100 number displays of six.
constexpr size_t kOverlayBytes = 100 * 7 * 4 + 100 * 6 * 4;

TEST(DamagedSave, ANegativeFormatVersionIsRefusedWhileVersionZeroLacksTheOverlays) {
  SavedGame saved;
  // A value no other item holds marks where the overlays begin: the first bar's.
  Engine& engine = saved.engine();
  engine.graphics.overlays.bars[0].value = 0x0BADCAFE;
  save::takeSnapshot(engine);
  ASSERT_TRUE(save::saveGame(engine, 1));
  saved.record = saved.game.readBytes("save1.dat");
  const size_t overlays = saved.record.find("\xfe\xca\xad\x0b");
  ASSERT_NE(overlays, std::string::npos);
  std::string withoutOverlays = saved.record;
  withoutOverlays.erase(overlays, kOverlayBytes);
  const struct {
    std::string version;
    std::string body;
    std::string outcome;
  } cases[] = {
      {std::string("\0\0\0\0", 4), withoutOverlays, ""},
      {std::string("\xff\xff\xff\xff", 4), withoutOverlays, kBroken},
      {std::string("\xff\xff\xff\xff", 4), saved.record, kBroken},
      {std::string("\0\0\0\x80", 4), saved.record, kBroken},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.version) + " " + std::to_string(test.body.size()));
    std::string record = test.body;
    record.replace(0, 4, test.version);
    saved.game.writeBytes("save1.dat", record);
    engine.variables.setNum(3, 77);
    EXPECT_EQ(saved.load(), test.outcome);
    EXPECT_EQ(engine.variables.getNum(3), test.outcome.empty() ? 33 : 77);
  }
}

TEST(DamagedSave, AnImpossibleCallStackDepthIsRefused) {
  SavedGame saved;
  // Saved with an empty CallStack: the depth 0 is followed by the monochrome filter, off, and
  // its colour 255, 255, 255.
  const std::string depthAndFilter("\0\0\0\0\0\0\0\0\xff\0\0\0\xff\0\0\0\xff\0\0\0", 20);
  std::string record = saved.record;
  const size_t depth = record.rfind(depthAndFilter);  // the text colour before it looks alike
  ASSERT_NE(depth, std::string::npos);
  // 0x03E9 is 1001, low byte first. Four bytes replace four, so everything behind the depth stays
  // in place.
  record.replace(depth, 4, std::string("\xe9\x03\0\0", 4));  // 1001
  saved.game.writeBytes("save1.dat", record);
  EXPECT_EQ(saved.load(), kBroken);
}

TEST(DamagedSave, RandomDamageNeverCrashes) {
  SavedGame saved;
  // The fixed seed gives the same damage in every run, so a failure can be repeated.
  std::minstd_rand random(12345);
  for (int round = 0; round < 40; ++round) {
    std::string record = saved.record;
    // Up to 8 bytes change per round, fewer when a position comes up twice. The engine is not
    // rebuilt between rounds, so a later load also meets whatever state an earlier one left.
    for (int change = 0; change < 8; ++change)
      record[random() % record.size()] = static_cast<char>(random());
    saved.game.writeBytes("save1.dat", record);
    std::string outcome = saved.load();
    EXPECT_TRUE(outcome.empty() || outcome.find("エラー") != std::string::npos) << outcome;
  }
}

TEST(DamagedSave, SavedCellsStayInsideTheirImages) {
  SavedGame saved;
  Engine& engine = saved.engine();
  graphics::SpriteSlot& sprite = engine.graphics.sprites[2];
  sprite.name = "*layer";  // a one-cell image that needs no file
  sprite.surface.cell = 500;
  // The snapshot comes after the change and before the save, so that slot 1 holds cell 500.
  save::takeSnapshot(engine);
  ASSERT_TRUE(save::saveGame(engine, 1));
  // With the name cleared, "*layer" can only come back from the file.
  sprite.name.clear();
  EXPECT_EQ(saved.load(), "");
  EXPECT_EQ(engine.graphics.sprites[2].name, "*layer");
  EXPECT_EQ(engine.graphics.sprites[2].surface.cell, 0);
}

// Found by fuzzing: overlay sizes no script would give, from a damaged file, are shown safely.
TEST(DamagedSave, OverlaysOfImpossibleSizesLoadAndShow) {
  SavedGame saved;
  Engine& engine = saved.engine();
  // Two characters of this width already exceed the 32-bit range, and so does adding 2 to the
  // bar's position below.
  engine.graphics.overlays.numbers[0] = {1, 0, 0, 1929379840, 10, 0xFFFFFF};
  engine.graphics.overlays.bars[0] = {5, INT32_MAX - 1, INT32_MAX - 1, 100, 10, 10, 0xFFFFFF};
  save::takeSnapshot(engine);
  ASSERT_TRUE(save::saveGame(engine, 1));
  EXPECT_EQ(saved.load(), "");
  // The width comes back unchanged, so loading does not limit it and the drawing code has to cope
  // with it.
  EXPECT_EQ(engine.graphics.overlays.numbers[0].char_w, 1929379840);
}

TEST(DamagedKeptFiles, ShortGlobalsGiveZeroAndEmptyForWhatIsMissing) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(""));
  // %200 = 5, $200 = "ab", then %201 cut off in its middle.
  game.writeBytes("gloval.sav", std::string("\x05\0\0\0ab\0\x07\0", 9));
  InProcessRun run = prepareInProcess(game);
  ASSERT_FALSE(run.error);
  EXPECT_EQ(run.engine->variables.getNum(200), 5);
  EXPECT_EQ(run.engine->variables.getStr(200), "ab");
  // Two of its four bytes are in the file, 07 and 00. The half number is dropped and not read as
  // 7.
  EXPECT_EQ(run.engine->variables.getNum(201), 0);
  EXPECT_EQ(run.engine->variables.getNum(4095), 0);
}

TEST(DamagedKeptFiles, ReadFlagsAreReadWhateverTheFileLength) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("", "kidokuskip"));
  game.writeBytes("kidoku.dat", std::string(5000, '\xff'));
  InProcessRun run = prepareInProcess(game);
  ASSERT_FALSE(run.error);
  const auto& flags = run.engine->text.readFlags;
  // One bit stands for each script byte, so a script of 100 bytes has 100 / 8 + 1 = 13 flag bytes.
  // The surplus of the 5000-byte file is ignored.
  EXPECT_EQ(flags.size(), run.engine->script.buffer.size() / 8 + 1);
  EXPECT_EQ(std::count(flags.begin(), flags.end(), 0xFF), static_cast<long>(flags.size()));
}

TEST(DamagedKeptFiles, ShortEnvironmentKeepsTheDefaultsOfWhatIsMissing) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("", "automode_time 700"));
  game.writeBytes("envdata", std::string("\0\0\0\0\1\0\0\0\2\0\0\0", 12));  // items 1–3
  InProcessRun run = prepareInProcess(game);
  ASSERT_FALSE(run.error);
  // The third number in the file. The next two items are beyond its end, so the automode time
  // stays as the script defined it and the font keeps its built-in default.
  EXPECT_EQ(run.engine->text.menuSpeed, 2);
  EXPECT_EQ(run.engine->text.autoModeTime, 700);
  EXPECT_EQ(run.engine->fonts.defaultTextFace, sjis("ＭＳ ゴシック"));
}

TEST(NameLog, ComparesNormalisedNamesAndIgnoresDuplicates) {
  save::NameLog log;
  log.add("dir/pic.bmp");
  log.add("DIR\\PIC.BMP");
  // Names are kept in upper case with backslashes, so both spellings become one entry. The folder
  // remains part of the name, which is why "pic.bmp" alone is not found.
  EXPECT_EQ(log.entries(), std::vector<std::string>{"DIR\\PIC.BMP"});
  EXPECT_TRUE(log.contains("Dir/Pic.Bmp"));
  EXPECT_FALSE(log.contains("pic.bmp"));
}

TEST(NameLog, FileRoundTripsAndNoMaskedByteIsAQuoteOrNul) {
  save::NameLog log;
  std::string everyByte;
  for (int byte = 1; byte < 256; ++byte)
    if (byte != '"') everyByte += static_cast<char>(byte);
  log.add("A.BMP");
  // The 254 bytes are split into entries of 200 and 54, which keeps each below the length at which
  // entries are cut.
  log.add(everyByte.substr(0, 200));
  log.add(everyByte.substr(200));
  std::vector<uint8_t> file = log.fileBytes();
  const std::string text(file.begin(), file.end());
  ASSERT_EQ(text.substr(0, 2), "3\n");
  // Three entries with a quote on each side make 6. One more would mean that a masked byte looks
  // like a quote, and the reader would end that entry early.
  EXPECT_EQ(std::count(text.begin(), text.end(), '"'), 6);
  EXPECT_EQ(text.find('\0'), std::string::npos);
  save::NameLog read;
  read.readFile(file);
  EXPECT_EQ(read.entries(), log.entries());
}

TEST(NameLog, StopsAtItsCapacityAndCutsLongEntriesWhole) {
  save::NameLog log;
  // The names all differ, so the entries that are left out are refused for lack of room and not as
  // duplicates.
  for (size_t i = 0; i < save::kNameLogCapacity + 5; ++i) log.add("N" + std::to_string(i));
  EXPECT_EQ(log.entries().size(), save::kNameLogCapacity);
  save::NameLog longNames;
  longNames.add(std::string(600, 'a'));
  // "b" and 509 times "c" make 510 bytes, and the kanji's two would make 512. The cut drops both,
  // since half a character would be left otherwise.
  longNames.add("b" + std::string(509, 'c') + sjis("字"));
  EXPECT_EQ(longNames.entries()[0].size(), save::kNameLogEntryCapacity);
  // 510 single bytes leave no room for the two of the kanji.
  EXPECT_EQ(longNames.entries()[1].size(), 510u);
}

TEST(NameLog, ADamagedFileGivesTheEntriesBeforeTheDamage) {
  save::NameLog log;
  // The count promises 5 entries, but only "c" and "d" have a closing quote. The third is dropped,
  // and the count is not taken at its word.
  const std::string text = "5\n\"c\"\"d\"\"unterminated";
  log.readFile(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  EXPECT_EQ(log.entries().size(), 2u);
}

}  // namespace
}  // namespace torvane::testing
