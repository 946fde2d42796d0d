// The save record byte by byte for a small state, written out here item by item, and what a
// load gives back from it.

#include "base/cp932.h"
#include "save/save_game.h"
#include "save/save_record.h"
#include "script/executor.h"
#include "support/in_process.h"
#include "support/scene_game.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace torvane::testing {
namespace {

using base::sjis;

// The file layout: little-endian 32-bit integers and NUL-ended strings, each under the name of
// the item it stands for, so that a difference is reported by item.
struct Layout {
  std::string bytes;
  // Filled in file order as the bytes grow, so the starts rise steadily, and fieldAt relies on
  // that.
  std::vector<std::pair<size_t, std::string>> fields;  // where each item starts, and its name

  // Notes where the item starts before adding its four bytes, and returns the layout so that calls
  // can be chained in file order.
  Layout& i32(const std::string& field, int32_t value) {
    fields.emplace_back(bytes.size(), field);
    // The lowest byte goes first: 0x123456 becomes 56 34 12 00. The value is made unsigned before
    // the shift, so -1 gives four bytes of FF without depending on how a negative number is
    // shifted.
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(static_cast<uint32_t>(value) >> shift & 0xFF);
    return *this;
  }
  // The text is taken as the bytes it has, with no length before it, so an empty string still
  // takes one byte, its NUL.
  Layout& str(const std::string& field, const std::string& text) {
    fields.emplace_back(bytes.size(), field);
    bytes += text;
    bytes += '\0';
    return *this;
  }
  // The item the byte at `offset` belongs to.
  std::string fieldAt(size_t offset) const {
    std::string name = "(after the last item)";
    // The last item that starts at or before the offset wins. With items at 0, 4 and 8, offset 6
    // belongs to the one that starts at 4.
    for (const auto& [start, field] : fields)
      if (start <= offset) name = field;
    return name;
  }
};

constexpr const char* kScript = "*define\ndim ?4[1]\ngame\n*start\nline one\n甲:乙:丙\nend\n";

struct SavedGame {
  // Declared before the run so that it is destroyed after it: the folder must outlast the engine
  // that reads from it.
  GameFolder game;
  InProcessRun run;
  // May be used once prepare() has filled in the run; before that there is no engine to refer to.
  Engine& engine() { return *run.engine; }
};

void writeImages(GameFolder& game) {
  for (const char* name : {"w.bmp", "l.bmp", "r.bmp", "s.bmp", "sheet.bmp"}) writeSolidBmp(game, name, 4, 4, 0x336699);
  // The right character's name splits this picture into two cells of 4 by 4, and the halves have
  // different colours so that the cells differ.
  writeBmp(game, "r2.bmp", 8, 4, [](int x, int) { return x < 4 ? 0x112233u : 0x445566u; });
}

// A state in which every item has its own value, at a save point on the third statement of
// the script's sixth line.
void setSmallState(Engine& engine) {
  // Starts from the state of a fresh game, so that all items not set below have the defaults that
  // expectedRecord() writes for them.
  script::resetGame(engine);
  text::TextState& text = engine.text;
  text.bold = false;
  text.shadow = true;
  // The record has the length of this text and not the text itself, hence the 3 there.
  engine.log.current = "abc";
  engine.subroutines.rightClickMode = -1;  // rlookback: not part of a saved game
  // This 0 is what the record holds as the right-click mode; the -1 set just before must not turn
  // up in it.
  engine.ui.menu.rightClickEnabled = 0;
  // Three different values, because the file has blue before green: 10, 30, 20.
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
  // The two cursors get opposite flags and different offsets, so writing one in the place of the
  // other changes the bytes.
  engine.waits.cursors[0].relative = true, engine.waits.cursors[1].relative = false;
  engine.waits.cursors[0].offsetX = 15, engine.waits.cursors[1].offsetX = 16;
  engine.waits.cursors[0].offsetY = 17, engine.waits.cursors[1].offsetY = 18;
  graphics::GraphicsState& graphics = engine.graphics;
  // This name stands for a background copied from the screen, for which no file exists. Saving it
  // therefore has to write a picture beside the record.
  graphics.bg_name = "*bgcpy";
  graphics.characters[0].name = "l.bmp";
  graphics.characters[2].name = ":c/2,0,0;r2.bmp";
  // Gives x the values 19, 20, 21 and y the values 22, 23, 24, so the record shows that all three
  // x come before the first y.
  for (int i = 0; i < 3; ++i) {
    graphics.characters[i].x = 19 + i;
    graphics.characters[i].y = 22 + i;
  }
  graphics.characters[2].surface.cell = 1;
  graphics.sprites[0].name = "s.bmp";
  graphics.sprites[0].x = 1, graphics.sprites[0].y = 2, graphics.sprites[0].visible = 1;
  // A sprite with this name is recorded with an empty one but keeps its place, which is why x gets
  // a value here.
  graphics.sprites[5].name = "bklg";
  graphics.sprites[5].x = 3;
  // Moves the border down so that the record holds just variables 0 and 1, and number 2 becomes a
  // global that must stay out of it.
  engine.script.globalBorder = 2;
  engine.variables.setNum(0, 7);
  engine.variables.setStr(0, "x");
  engine.variables.setNum(1, -1);
  engine.variables.setNum(2, 99);  // a global: not in the record
  // Emptied first so that the stack holds exactly the two entries pushed next, 100 at the bottom
  // and 200 on top.
  engine.callStack.clear();
  engine.callStack.push({100, 200}, "");
  graphics.display.mono_on = true;
  graphics.display.mono_colour = {1, 2, 3};
  graphics.display.nega_mode = 2;
  // The four loop flags are not all equal, so that a flag written in the wrong place can show.
  engine.sound.music = {.midiFile = "m.mid", .midiLoop = true, .waveFile = "w.wav", .waveLoop = false,
                        .cdTrack = 3, .cdLoop = true, .mp3File = "b.mp3", .mp3Loop = true, .mp3Saved = true,
                        .loopIntroFile = "i.wav", .loopLoopFile = "l.wav"};
  text.eraseMode = 0;
  text.textMode = 2;
  // The first of the hundred bars is used here and the last of the hundred number displays below,
  // so a loop that starts late or stops early is noticed at either end.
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
  // The script buffer is in CP932, so the character has to be converted before it can be found. It
  // stands after the second colon of its line, which makes it the third statement.
  engine.script.cursor = static_cast<int>(engine.script.buffer.find(sjis("丙")));
}

// The record of setSmallState's state, item by item in file order.
Layout expectedRecord() {
  // Built by hand from the values and not through the code that saves, so a mistake in the saving
  // code cannot repeat itself in the expectation.
  Layout layout;
  layout.i32("format version", 1);
  layout.i32("text bold", 0).i32("text shadow", 1);
  layout.i32("length of the log's current page", 3);
  layout.i32("right-click mode", 0);
  // Blue comes before green in the file, although the state was set in the order red, green, blue.
  layout.i32("text colour red", 10).i32("text colour blue", 30).i32("text colour green", 20);
  layout.str("click-wait cursor", "c0.bmp").str("page-wait cursor", "c1.bmp");
  layout.i32("window-erase effect", 10).i32("window-erase duration", 500).str("window-erase image", "m.bmp");
  layout.i32("textLeft", 1).i32("textTop", 2).i32("charsPerLine", 3).i32("lineCount", 4);
  layout.i32("fontWidth", 5).i32("fontHeight", 6).i32("pitchX", 7).i32("pitchY", 8);
  layout.i32("windowColour (the image)", -1).i32("textSpeed", 9);
  layout.i32("windowLeft", 11).i32("windowTop", 12).i32("windowRight", 13).i32("windowBottom", 14);
  layout.str("windowImageFile", "w.bmp");
  layout.i32("click-wait cursor relative", 1).i32("page-wait cursor relative", 0);
  layout.i32("click-wait cursor x", 15).i32("page-wait cursor x", 16);
  layout.i32("click-wait cursor y", 17).i32("page-wait cursor y", 18);
  layout.str("bg_name", "*bgcpy");
  layout.str("left character", "l.bmp").str("centre character", "").str("right character", ":c/2,0,0;r2.bmp");
  layout.i32("left character x", 19).i32("centre character x", 20).i32("right character x", 21);
  layout.i32("left character y", 22).i32("centre character y", 23).i32("right character y", 24);
  layout.i32("left character cell", 0).i32("centre character cell", 0).i32("right character cell", 1);
  // All thousand slots are written, used or not. An empty one takes 17 bytes: the NUL of its name
  // and four integers.
  for (int sprite = 0; sprite < 1000; ++sprite) {
    const std::string name = "sprite " + std::to_string(sprite);
    if (sprite == 0) layout.str(name, "s.bmp").i32(name + " x", 1).i32(name + " y", 2);
    else if (sprite == 5) layout.str(name + " (bklg is written empty)", "").i32(name + " x", 3).i32(name + " y", 0);
    else layout.str(name, "").i32(name + " x", 0).i32(name + " y", 0);
    layout.i32(name + " visible", sprite == 0 ? 1 : 0).i32(name + " cell", 0);
  }
  // Below the global border of 2 only.
  layout.i32("%0", 7).str("$0", "x").i32("%1", -1).str("$1", "");
  // The depth comes first and then the entries from the bottom up, so a reader knows how many
  // follow.
  layout.i32("call stack depth", 2).i32("call stack bottom", 100).i32("call stack top", 200);
  layout.i32("monochrome on", 1);
  layout.i32("monochrome blue", 1).i32("monochrome green", 2).i32("monochrome red", 3);
  layout.i32("negative mode", 2);
  layout.str("MIDI file", "m.mid").str("wave music file", "w.wav").i32("CD track", 3);
  layout.i32("MIDI loop", 1).i32("wave music loop", 0).i32("CD loop", 1).i32("MP3 loop", 1);
  layout.i32("MP3 saved", 1).str("MP3 file", "b.mp3");
  layout.i32("eraseMode", 0).i32("textMode", 2);
  for (int bar = 0; bar < 100; ++bar) {
    const std::string name = "bar " + std::to_string(bar);
    const int32_t values[7] = {1, 2, 3, 4, 5, 6, 0x123456};
    // An unused bar is not all zero: its x is -1.
    const int32_t unused[7] = {0, -1, 0, 0, 0, 0, 0};
    const char* parts[7] = {" value", " x", " y", " width", " height", " maximum", " colour"};
    for (int part = 0; part < 7; ++part) layout.i32(name + parts[part], bar == 0 ? values[part] : unused[part]);
  }
  for (int number = 0; number < 100; ++number) {
    const std::string name = "number display " + std::to_string(number);
    const int32_t values[6] = {7, 8, 9, 10, 11, 0xABCDEF};
    const int32_t unused[6] = {0, -1, 0, 0, 0, 0};
    const char* parts[6] = {" value", " x", " y", " width", " height", " colour"};
    // The last slot is the used one here, so the 99 before it hold the unused values, again with x
    // at -1.
    for (int part = 0; part < 6; ++part) layout.i32(name + parts[part], number == 99 ? values[part] : unused[part]);
  }
  layout.i32("menu text speed", 2).i32("sprites_hidden", 1).i32("text log on", 0);
  layout.str("button sheet", "sheet.bmp");
  // Arrays have no count or name in the record, so a reader has to know their sizes from the
  // script's dim: here two elements.
  layout.i32("?4[0]", 41).i32("?4[1]", 42);
  layout.i32("effect speed", 1).i32("keepForCharacters", 1);
  layout.str("loop music intro", "i.wav").str("loop music loop", "l.wav");
  layout.i32("ruby on", 1).i32("ruby width", 12).i32("ruby height", 13).str("ruby face", "face");
  // Added when saving.
  layout.i32("log pages", 2).str("log page 1", "p1").str("log page 2", "p2");
  // The place in the script is kept as line and statement, both counted from zero, and not as an
  // offset into the buffer.
  layout.i32("save point line", 5).i32("save point statement", 2);
  return layout;
}

// The order matters: script and pictures must be in the folder before the engine is prepared, and
// the state must be set before the snapshot, since a save writes the snapshot and not the state of
// the moment.
void prepare(SavedGame& saved) {
  saved.game.writeScript("0.txt", kScript);
  writeImages(saved.game);
  saved.run = prepareInProcess(saved.game);
  // A failure here leaves this helper alone; the test that called it goes on.
  ASSERT_FALSE(saved.run.error);
  setSmallState(saved.engine());
  save::takeSnapshot(saved.engine());
}

TEST(SaveRecord, HoldsEveryItemInFileOrder) {
  SavedGame saved;
  prepare(saved);
  ASSERT_TRUE(save::saveGame(saved.engine(), 1));
  // The script reads this as the status of its save: 0 when it succeeded, 1 when nothing was
  // saved.
  EXPECT_EQ(saved.engine().returnRegisters.ret_value, 0);
  const std::string file = saved.game.readBytes("save1.dat");
  const Layout layout = expectedRecord();
  const std::string& expected = layout.bytes;
  // This form of std::mismatch is given both ends, so files of different length are no danger: it
  // stops at the end of the shorter one.
  const auto difference = std::mismatch(file.begin(), file.end(), expected.begin(), expected.end());
  const size_t at = static_cast<size_t>(difference.first - file.begin());
  // Both must have been read to their ends. If just one has, the other has bytes left over and the
  // records differ.
  EXPECT_TRUE(difference.first == file.end() && difference.second == expected.end())
      << "first difference at byte " << at << ", in " << layout.fieldAt(at);
  EXPECT_EQ(file.size(), expected.size());
  // The copied background goes with it as a 24-bit BMP of the screen.
  const std::string picture = saved.game.readBytes("save1.ss");
  EXPECT_EQ(picture.substr(0, 2), "BM");
  // 54 bytes are the two headers of a BMP, 14 and 40. A row of 640 pixels takes 1920 bytes, which
  // divides by four and needs no padding, so the file has 921654 bytes.
  EXPECT_EQ(picture.size(), 54u + 640 * 480 * 3);
}

// The first save adds the log pages and the position to the snapshot. The second must neither add
// them again nor pick up the page and the variable changed in between, so the two files agree byte
// for byte.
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
  // In this script b is at 2, the colons of its line at 3 and 5, and d at 6. A colon already
  // counts for the statement after it, so 3 and 4 both give statement 1. The last line begins with
  // a colon, so offset 8 is its statement 1 and not 0.
  for (Case test : {Case{0, 0, 0}, Case{2, 1, 0}, Case{3, 1, 1}, Case{4, 1, 1}, Case{6, 1, 2}, Case{8, 2, 1}}) {
    save::ScriptPosition position = save::scriptPositionOf(script, test.offset);
    EXPECT_EQ(position.line, test.line) << test.offset;
    EXPECT_EQ(position.statement, test.statement) << test.offset;
    // Several offsets share one position, so the way back need not return the offset it began
    // with. What must agree is the line.
    std::optional<int> back = save::offsetOfPosition(script, position);
    ASSERT_TRUE(back) << test.offset;
    EXPECT_EQ(save::scriptPositionOf(script, *back).line, test.line);
  }
  // Past the last line, or more statements than the line has: the script has changed.
  EXPECT_FALSE(save::offsetOfPosition(script, {3, 0}));
  EXPECT_FALSE(save::offsetOfPosition(script, {0, 1}));
  // The line b:c:d has the statements 0 to 2, so 3 is one too many.
  EXPECT_FALSE(save::offsetOfPosition(script, {1, 3}));
  EXPECT_FALSE(save::offsetOfPosition(script, {-1, 0}));
  // Only the end of a script that was cut: no page begins there.
  EXPECT_FALSE(save::offsetOfPosition("a\nb\n", {2, 0}));
  // The colon is there but nothing follows it, so the position would be the very end of the
  // script.
  EXPECT_FALSE(save::offsetOfPosition("a\nb:", {1, 1}));
  EXPECT_EQ(save::offsetOfPosition("a\nb\n\n", {2, 0}), 4);
}

TEST(SaveRecord, LoadingRestoresTheSavePoint) {
  SavedGame saved;
  prepare(saved);
  Engine& engine = saved.engine();
  ASSERT_TRUE(save::saveGame(engine, 1));
  // Clears what setSmallState left behind, so that the values found after the load must have come
  // from the file.
  script::resetGame(engine);
  // The global was 99 when the game was saved. That it is still 55 after the load shows that the
  // file neither holds it nor clears it.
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
  // Blue and green change places in the file, so this would be 20 if the load read them in the
  // wrong order.
  EXPECT_EQ(engine.text.colour.blue, 30);
  EXPECT_EQ(engine.ui.menu.rightClickEnabled, 0);
  // The record does not hold the text position. A load starts with an empty text window that is
  // not shown yet.
  EXPECT_EQ(engine.text.column, 0);
  EXPECT_FALSE(engine.text.shown);
  // The record holds just file names, so the pictures have to be read from the game folder again.
  EXPECT_TRUE(engine.text.windowImage.hasImage());
  const graphics::GraphicsState& graphics = engine.graphics;
  EXPECT_EQ(graphics.characters[2].surface.cell, 1);
  EXPECT_EQ(graphics.characters[2].x, 21);
  EXPECT_TRUE(graphics.characters[0].surface.hasImage());
  // The centre character was saved without a name, so no picture may appear for it.
  EXPECT_FALSE(graphics.characters[1].surface.hasImage());
  EXPECT_TRUE(graphics.sprites[0].surface.hasImage());
  // The place of this sprite is saved but its name was written empty, so it comes back without
  // one.
  EXPECT_EQ(graphics.sprites[5].name, "");
  EXPECT_TRUE(graphics.buttonSheet.hasImage());
  EXPECT_EQ(graphics.overlays.numbers[99].colour, 0xABCDEF);
  EXPECT_EQ(engine.saves.loadedMusic.mp3File, "b.mp3");
  EXPECT_EQ(engine.text.ruby.face, "face");
  // After a load the SaveBuffer holds the loaded state again.
  EXPECT_FALSE(engine.saves.buffer.extrasAppended);
  // The snapshot belongs to the place just loaded and has no log pages added yet, so the game can
  // be saved again right away.
  EXPECT_EQ(engine.saves.buffer.snapshotCursor, engine.script.cursor);
}

TEST(SaveRecord, ASlotWithoutAFileLoadsNothing) {
  SavedGame saved;
  prepare(saved);
  // A value that the load would have replaced if it had begun to clear or read anything before
  // noticing that the file is missing.
  saved.engine().variables.setNum(0, 123);
  EXPECT_FALSE(save::loadGame(saved.engine(), 4));
  EXPECT_EQ(saved.engine().variables.getNum(0), 123);
}

TEST(SaveRecord, NothingIsSavedBeforeTheFirstSavePoint) {
  GameFolder game;
  game.writeScript("0.txt", kScript);
  // An older file lies in the slot, to show that a save that does not take place leaves it as it
  // was.
  game.writeBytes("save3.dat", "kept");
  // Unlike prepare(), this takes no snapshot, so there is nothing yet that a save could write.
  InProcessRun run = prepareInProcess(game);
  const save::SlotSave result = save::saveGame(*run.engine, 3);
  // Not saving has two forms: with a problem to report, or, as here, with an empty one. The script
  // still gets status 1.
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.problem, "") << "nothing went wrong, so there is nothing to warn about";
  EXPECT_EQ(run.engine->returnRegisters.ret_value, 1);
  EXPECT_EQ(game.readBytes("save3.dat"), "kept");
}

}  // namespace
}  // namespace torvane::testing
