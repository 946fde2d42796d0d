// The save record byte by byte for a small state, written out here item by item, and what a
// load gives back from it.

#include "base/cp932.h"
#include "save/save_game.h"
#include "save/save_record.h"
#include "script/executor.h"
#include "support/in_process.h"
#include "support/scene_game.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

using base::sjis;

// The file layout: little-endian 32-bit integers and NUL-ended strings.
struct Layout {
  std::string bytes;
  Layout& i32(int32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(static_cast<uint32_t>(value) >> shift & 0xFF);
    return *this;
  }
  Layout& str(const std::string& text) {
    bytes += text;
    bytes += '\0';
    return *this;
  }
};

constexpr const char* kScript = "*define\ndim ?4[1]\ngame\n*start\nline one\n甲:乙:丙\nend\n";

struct SavedGame {
  GameFolder game;
  InProcessRun run;
  Engine& engine() { return *run.engine; }
};

void writeImages(GameFolder& game) {
  for (const char* name : {"w.bmp", "l.bmp", "r.bmp", "s.bmp", "sheet.bmp"}) writeSolidBmp(game, name, 4, 4, 0x336699);
  writeBmp(game, "r2.bmp", 8, 4, [](int x, int) { return x < 4 ? 0x112233u : 0x445566u; });
}

// A state in which every item has its own value, at a save point on the third statement of
// the script's sixth line.
void setSmallState(Engine& engine) {
  script::resetGame(engine);
  text::TextState& text = engine.text;
  text.bold = false;
  text.shadow = true;
  engine.log.current = "abc";
  engine.subroutines.rightClickMode = -1;  // rlookback: not part of a saved game
  engine.ui.menu.rightClickEnabled = 0;
  text.colour = {10, 20, 30};
  engine.waits.cursors[0].specification = "c0.bmp";
  engine.waits.cursors[1].specification = "c1.bmp";
  engine.graphics.effects.windowEffect = {10, 500, "m.bmp"};
  text.textLeft = 1, text.textTop = 2, text.charsPerLine = 3, text.lineCount = 4;
  text.fontWidth = 5, text.fontHeight = 6, text.pitchX = 7, text.pitchY = 8;
  text.windowColour = -1;
  text.textSpeed = 9;
  text.windowLeft = 11, text.windowTop = 12, text.windowRight = 13, text.windowBottom = 14;
  text.windowImageFile = "w.bmp";
  engine.waits.cursors[0].relative = true, engine.waits.cursors[1].relative = false;
  engine.waits.cursors[0].offsetX = 15, engine.waits.cursors[1].offsetX = 16;
  engine.waits.cursors[0].offsetY = 17, engine.waits.cursors[1].offsetY = 18;
  graphics::GraphicsState& graphics = engine.graphics;
  graphics.bg_name = "*bgcpy";
  graphics.characters[0].name = "l.bmp";
  graphics.characters[2].name = ":c/2,0,0;r2.bmp";
  for (int i = 0; i < 3; ++i) {
    graphics.characters[i].x = 19 + i;
    graphics.characters[i].y = 22 + i;
  }
  graphics.characters[2].surface.cell = 1;
  graphics.sprites[0].name = "s.bmp";
  graphics.sprites[0].x = 1, graphics.sprites[0].y = 2, graphics.sprites[0].visible = 1;
  graphics.sprites[5].name = "bklg";
  graphics.sprites[5].x = 3;
  engine.script.globalBorder = 2;
  engine.variables.setNum(0, 7);
  engine.variables.setStr(0, "x");
  engine.variables.setNum(1, -1);
  engine.variables.setNum(2, 99);  // a global: not in the record
  engine.callStack.clear();
  engine.callStack.push({100, 200}, "");
  graphics.display.mono_on = true;
  graphics.display.mono_colour = {1, 2, 3};
  graphics.display.nega_mode = 2;
  engine.sound.music = {.midiFile = "m.mid", .midiLoop = true, .waveFile = "w.wav", .waveLoop = false,
                        .cdTrack = 3, .cdLoop = true, .mp3File = "b.mp3", .mp3Loop = true, .mp3Saved = true,
                        .loopIntroFile = "i.wav", .loopLoopFile = "l.wav"};
  text.eraseMode = 0;
  text.textMode = 2;
  graphics.overlays.bars[0] = {1, 2, 3, 4, 5, 6, 0x123456};
  graphics.overlays.numbers[99] = {7, 8, 9, 10, 11, 0xABCDEF};
  text.menuSpeed = 2;
  graphics.sceneSettings.sprites_hidden = true;
  engine.log.logEnabled = false;
  engine.ui.buttons.sheetName = "sheet.bmp";
  engine.variables.arrays()[0].elements = {41, 42};
  graphics.effects.effect_speed = 1;
  text.keepForCharacters = true;
  text.rubyOn = true;
  text.ruby = {12, 13, "face"};
  engine.log.pages = {"p1", "p2"};
  engine.script.cursor = static_cast<int>(engine.script.buffer.find(sjis("丙")));
}

std::string expectedRecord() {
  Layout layout;
  layout.i32(1).i32(0).i32(1).i32(3).i32(0).i32(10).i32(30).i32(20).str("c0.bmp").str("c1.bmp");
  layout.i32(10).i32(500).str("m.bmp");
  for (int value : {1, 2, 3, 4, 5, 6, 7, 8}) layout.i32(value);
  layout.i32(-1).i32(9).i32(11).i32(12).i32(13).i32(14).str("w.bmp");
  layout.i32(1).i32(0).i32(15).i32(16).i32(17).i32(18);
  layout.str("*bgcpy").str("l.bmp").str("").str(":c/2,0,0;r2.bmp");
  layout.i32(19).i32(20).i32(21).i32(22).i32(23).i32(24).i32(0).i32(0).i32(1);
  for (int sprite = 0; sprite < 1000; ++sprite) {
    if (sprite == 0) layout.str("s.bmp").i32(1).i32(2).i32(1).i32(0);
    else if (sprite == 5) layout.str("").i32(3).i32(0).i32(0).i32(0);
    else layout.str("").i32(0).i32(0).i32(0).i32(0);
  }
  layout.i32(7).str("x").i32(-1).str("");
  layout.i32(2).i32(100).i32(200);
  layout.i32(1).i32(1).i32(2).i32(3).i32(2);
  layout.str("m.mid").str("w.wav").i32(3).i32(1).i32(0).i32(1).i32(1).i32(1).str("b.mp3");
  layout.i32(0).i32(2);
  for (int bar = 0; bar < 100; ++bar) {
    if (bar == 0) layout.i32(1).i32(2).i32(3).i32(4).i32(5).i32(6).i32(0x123456);
    else layout.i32(0).i32(-1).i32(0).i32(0).i32(0).i32(0).i32(0);
  }
  for (int number = 0; number < 100; ++number) {
    if (number == 99) layout.i32(7).i32(8).i32(9).i32(10).i32(11).i32(0xABCDEF);
    else layout.i32(0).i32(-1).i32(0).i32(0).i32(0).i32(0);
  }
  layout.i32(2).i32(1).i32(0).str("sheet.bmp");
  layout.i32(41).i32(42);
  layout.i32(1).i32(1).str("i.wav").str("l.wav").i32(1).i32(12).i32(13).str("face");
  // Added when saving: the log's two pages, then line 5, statement 2.
  layout.i32(2).str("p1").str("p2").i32(5).i32(2);
  return layout.bytes;
}

void prepare(SavedGame& saved) {
  saved.game.writeScript("0.txt", kScript);
  writeImages(saved.game);
  saved.run = prepareInProcess(saved.game);
  ASSERT_FALSE(saved.run.error);
  setSmallState(saved.engine());
  save::takeSnapshot(saved.engine());
}

TEST(SaveRecord, HoldsEveryItemInFileOrder) {
  SavedGame saved;
  prepare(saved);
  ASSERT_TRUE(save::saveGame(saved.engine(), 1));
  EXPECT_EQ(saved.engine().returnRegisters.ret_value, 0);
  const std::string file = saved.game.readBytes("save1.dat");
  const std::string expected = expectedRecord();
  ASSERT_EQ(file.size(), expected.size());
  const auto difference = std::mismatch(file.begin(), file.end(), expected.begin());
  EXPECT_EQ(difference.first, file.end()) << "first difference at byte " << (difference.first - file.begin());
  // The copied background goes with it as a 24-bit BMP of the screen.
  const std::string picture = saved.game.readBytes("save1.ss");
  EXPECT_EQ(picture.substr(0, 2), "BM");
  EXPECT_EQ(picture.size(), 54u + 640 * 480 * 3);
}

TEST(SaveRecord, SavingAgainBeforeTheNextSavePointWritesTheSameBytes) {
  SavedGame saved;
  prepare(saved);
  ASSERT_TRUE(save::saveGame(saved.engine(), 1));
  saved.engine().log.pages.push_back("p3");
  saved.engine().variables.setNum(0, 8);
  ASSERT_TRUE(save::saveGame(saved.engine(), 2));
  EXPECT_EQ(saved.game.readBytes("save1.dat"), saved.game.readBytes("save2.dat"));
}

TEST(SaveRecord, PositionsCountLinesAndStatements) {
  const std::string script = "a\nb:c:d\n:e";
  struct Case {
    int offset;
    int line;
    int statement;
  };
  for (Case test : {Case{0, 0, 0}, Case{2, 1, 0}, Case{3, 1, 1}, Case{4, 1, 1}, Case{6, 1, 2}, Case{8, 2, 1}}) {
    save::ScriptPosition position = save::scriptPositionOf(script, test.offset);
    EXPECT_EQ(position.line, test.line) << test.offset;
    EXPECT_EQ(position.statement, test.statement) << test.offset;
    std::optional<int> back = save::offsetOfPosition(script, position);
    ASSERT_TRUE(back) << test.offset;
    EXPECT_EQ(save::scriptPositionOf(script, *back).line, test.line);
  }
  // Past the last line, or more statements than the line has: the script has changed.
  EXPECT_FALSE(save::offsetOfPosition(script, {3, 0}));
  EXPECT_FALSE(save::offsetOfPosition(script, {0, 1}));
  EXPECT_FALSE(save::offsetOfPosition(script, {1, 3}));
  EXPECT_FALSE(save::offsetOfPosition(script, {-1, 0}));
  // Only the end of a script that was cut: no page begins there.
  EXPECT_FALSE(save::offsetOfPosition("a\nb\n", {2, 0}));
  EXPECT_FALSE(save::offsetOfPosition("a\nb:", {1, 1}));
  EXPECT_EQ(save::offsetOfPosition("a\nb\n\n", {2, 0}), 4);
}

TEST(SaveRecord, LoadingRestoresTheSavePoint) {
  SavedGame saved;
  prepare(saved);
  Engine& engine = saved.engine();
  ASSERT_TRUE(save::saveGame(engine, 1));
  script::resetGame(engine);
  engine.variables.setNum(2, 55);
  engine.errors.noLoadError = true;  // the saved music's files are not in the game folder
  ASSERT_TRUE(save::loadGame(engine, 1));
  EXPECT_EQ(engine.variables.getNum(0), 7);
  EXPECT_EQ(engine.variables.getStr(0), "x");
  EXPECT_EQ(engine.variables.getNum(1), -1);
  EXPECT_EQ(engine.variables.getNum(2), 55);  // globals are not part of a saved game
  EXPECT_EQ(engine.script.cursor, static_cast<int>(engine.script.buffer.find(sjis("丙"))));
  ASSERT_EQ(engine.callStack.depth(), 2);
  EXPECT_EQ(engine.callStack.entries()[1], 200);
  EXPECT_EQ(engine.variables.arrays()[0].elements, (std::vector<int32_t>{41, 42}));
  EXPECT_EQ(engine.log.pages, (std::deque<std::string>{"p1", "p2"}));
  EXPECT_EQ(engine.text.colour.blue, 30);
  EXPECT_EQ(engine.ui.menu.rightClickEnabled, 0);
  EXPECT_EQ(engine.text.column, 0);
  EXPECT_FALSE(engine.text.shown);
  EXPECT_TRUE(engine.text.windowImage.hasImage());
  const graphics::GraphicsState& graphics = engine.graphics;
  EXPECT_EQ(graphics.characters[2].surface.cell, 1);
  EXPECT_EQ(graphics.characters[2].x, 21);
  EXPECT_TRUE(graphics.characters[0].surface.hasImage());
  EXPECT_FALSE(graphics.characters[1].surface.hasImage());
  EXPECT_TRUE(graphics.sprites[0].surface.hasImage());
  EXPECT_EQ(graphics.sprites[5].name, "");
  EXPECT_TRUE(graphics.buttonSheet.hasImage());
  EXPECT_EQ(graphics.overlays.numbers[99].colour, 0xABCDEF);
  EXPECT_EQ(engine.saves.loadedMusic.mp3File, "b.mp3");
  EXPECT_EQ(engine.text.ruby.face, "face");
  // After a load the SaveBuffer holds the loaded state again.
  EXPECT_FALSE(engine.saves.buffer.extrasAppended);
  EXPECT_EQ(engine.saves.buffer.snapshotCursor, engine.script.cursor);
}

TEST(SaveRecord, ASlotWithoutAFileLoadsNothing) {
  SavedGame saved;
  prepare(saved);
  saved.engine().variables.setNum(0, 123);
  EXPECT_FALSE(save::loadGame(saved.engine(), 4));
  EXPECT_EQ(saved.engine().variables.getNum(0), 123);
}

TEST(SaveRecord, NothingIsSavedBeforeTheFirstSavePoint) {
  GameFolder game;
  game.writeScript("0.txt", kScript);
  game.writeBytes("save3.dat", "kept");
  InProcessRun run = prepareInProcess(game);
  EXPECT_FALSE(save::saveGame(*run.engine, 3));
  EXPECT_EQ(run.engine->returnRegisters.ret_value, 1);
  EXPECT_EQ(game.readBytes("save3.dat"), "kept");
}

}  // namespace
}  // namespace torvane::testing
