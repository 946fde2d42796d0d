// The text log page by page, the commands that read and configure it, and the lookback screen
// opened from a click wait.

#include "base/cp932.h"
#include "platform/headless/input_script.h"
#include "script/executor.h"
#include "script/labels.h"
#include "support/in_process.h"
#include "support/picture_files.h"
#include "support/script_cases.h"
#include "support/sound_fixtures.h"
#include "support/text_runs.h"
#include "text/click_wait.h"
#include "text/text_log.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// A page of `count` copies of あ with a line feed after the first.
void writePage(Engine& engine, int count) {
  const std::string character = base::sjis("あ");
  for (int i = 0; i < count; ++i) {
    text::logCharacter(engine, character.c_str());
    if (i == 0) text::logAppend(engine, '\n');
  }
  text::commitLogPage(engine);
}

std::string pageOf(int count) {
  std::string page;
  for (int i = 0; i < count; ++i) page += base::sjis("あ") + (i == 0 ? "\n" : "");
  return page;
}

TEST(TextLog, KeepsCommittedPagesNewestFirst) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(""));
  InProcessRun run = loadInProcess(game);
  Engine& engine = *run.engine;
  writePage(engine, 1);
  writePage(engine, 2);
  text::commitLogPage(engine);  // nothing new since the last commit: no page
  text::logCharacter(engine, base::sjis("い").c_str());
  EXPECT_EQ(engine.log.pageCount(), 2);
  EXPECT_EQ(text::pageText(engine, 1), pageOf(2));
  EXPECT_EQ(text::pageText(engine, 2), pageOf(1));
  EXPECT_EQ(text::pageText(engine, 0), base::sjis("い"));
  EXPECT_EQ(text::pageText(engine, 3), std::nullopt);
  text::commitLogPage(engine);
  text::commitLogPage(engine);
  EXPECT_EQ(engine.log.pageCount(), 3);
}

TEST(TextLog, DropsTheOldestPageBeyondTheLimit) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(""));
  InProcessRun run = loadInProcess(game);
  Engine& engine = *run.engine;
  engine.log.maxPages = 3;
  for (int count = 1; count <= 5; ++count) writePage(engine, count);
  EXPECT_EQ(engine.log.pageCount(), 3);
  EXPECT_EQ(text::pageText(engine, 1), pageOf(5));
  EXPECT_EQ(text::pageText(engine, 3), pageOf(3));
  EXPECT_EQ(text::pageText(engine, 4), std::nullopt);
}

TEST(TextLog, ALimitBelowOneKeepsNoPage) {
  for (int limit : {0, -1}) {
    GameFolder game;
    game.writeScript("0.txt", gameScript(""));
    InProcessRun run = loadInProcess(game);
    Engine& engine = *run.engine;
    engine.log.maxPages = limit;
    // As `textcommit` in the *define block: nothing written yet and never committed.
    text::commitLogPage(engine);
    writePage(engine, 1);
    EXPECT_EQ(engine.log.pageCount(), 0) << "limit " << limit;
    EXPECT_EQ(text::pageText(engine, 1), std::nullopt) << "limit " << limit;
  }
}

TEST(TextLog, KeepsNothingWhileOffAndForgetsOnClear) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(""));
  InProcessRun run = loadInProcess(game);
  Engine& engine = *run.engine;
  writePage(engine, 1);
  engine.log.logEnabled = false;
  writePage(engine, 2);
  EXPECT_EQ(engine.log.pageCount(), 1);
  EXPECT_EQ(text::pageText(engine, 0), "");
  engine.log.logEnabled = true;
  text::clearLog(engine);
  EXPECT_EQ(engine.log.pageCount(), 0);
  // An overlong page keeps the whole characters that fit its buffer and nothing beyond.
  for (bool lineFeedFirst : {false, true}) {
    text::clearLog(engine);
    if (lineFeedFirst) text::logAppend(engine, '\n');
    for (int i = 0; i < 3000; ++i) text::logCharacter(engine, "\x82\xa0");
    const std::string page = *text::pageText(engine, 0);
    EXPECT_EQ(page.size(), text::kLogPageCapacity - (lineFeedFirst ? 1 : 2));
    EXPECT_EQ(page.back(), '\xa0') << "the last character is whole";
  }
}

// Runs the game's body from *start over a log already holding pages of 1 … pages characters,
// as if a text wait had come before.
InProcessRun runOverLog(GameFolder& game, const std::string& body, int pages, const std::string& input = "",
                        const std::string& define = "") {
  game.writeScript("0.txt", gameScript(body, define));
  for (const char* voice : {"turn.wav", "a.wav", "b.wav"}) game.writeBytes(voice, wavOfMilliseconds(50));
  auto platform = std::make_unique<platform::HeadlessPlatform>(platform::parseInputScript(input), platform::TimeLimit());
  InProcessRun run = prepareInProcess(game, std::move(platform));
  EXPECT_FALSE(run.error) << base::sjisToUtf8(run.error ? run.error->message : "");
  for (int count = 1; count <= pages; ++count) writePage(*run.engine, count);
  // As after a text wait: `click` shows that wait's cursor and, with it, opens the lookback.
  run.engine->waits.cursorKind = text::CursorKind::ClickWait;
  try {
    script::jumpToLabel(*run.engine, "start");
    script::runExecutor(*run.engine, script::Phase::Game);
  } catch (const base::ProgramExit& exit) {
    run.status = exit.status;
  } catch (const script::ScriptError& error) {
    run.status = base::ExitStatus::ScriptError;
    run.error = error;
  }
  return run;
}

TEST(LogCommands, GetlogAndCheckpageReadTheLog) {
  GameFolder game;
  InProcessRun run = runOverLog(game,
                                "getlog $1,1\ngetlog $2,2\ngetlog $3,9\ncheckpage %1,2\ncheckpage %2,3\n"
                                "lookbackflush\ncheckpage %3,1\nmov %4,1\nend",
                                2);
  EXPECT_EQ(run.status, base::ExitStatus::Normal);
  EXPECT_EQ(run.engine->variables.getStr(1), pageOf(2));
  EXPECT_EQ(run.engine->variables.getStr(2), pageOf(1));
  EXPECT_EQ(run.engine->variables.getStr(3), "");
  EXPECT_EQ(run.engine->variables.getNum(1), 1);
  EXPECT_EQ(run.engine->variables.getNum(2), 0);
  EXPECT_EQ(run.engine->variables.getNum(3), 0);
  EXPECT_EQ(run.engine->variables.getNum(4), 1);
}

TEST(LogCommands, DefinitionCommandsSetTheLookbackScreen) {
  GameFolder game;
  InProcessRun run = runOverLog(game, "lookbackoff\nmov %1,1\nend", 0, "",
                                "maxkaisoupage 5\nlookbackcolor #102030\nlookbacksp 7,8\nlookbackvoice \"turn.wav\"\n"
                                "rlookback");
  const Engine& engine = *run.engine;
  EXPECT_EQ(engine.log.maxPages, 5);
  EXPECT_EQ(engine.log.lookbackColour.red, 0x10);
  EXPECT_EQ(engine.log.lookbackColour.green, 0x20);
  EXPECT_EQ(engine.log.lookbackColour.blue, 0x30);
  ASSERT_TRUE(engine.log.buttonSprites);
  EXPECT_EQ(engine.log.buttonSprites->older, 7);
  EXPECT_EQ(engine.log.buttonSprites->newer, 8);
  EXPECT_EQ(engine.log.lookbackVoice, "turn.wav");
  EXPECT_EQ(engine.subroutines.rightClickMode, -1);
  EXPECT_FALSE(engine.log.logEnabled);
}

class LogCommandErrors : public ::testing::TestWithParam<ScriptCase> {};
TEST_P(LogCommandErrors, AreReported) { expectError(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Scripts, LogCommandErrors,
    ::testing::Values(
        ScriptCase{"getlog_wants_a_string_variable", "", "getlog %1,1", "構文エラー: gettextの引数は文字変数です。"},
        ScriptCase{"checkpage_wants_a_numeric_variable", "", "checkpage $1,1",
                   "構文エラー: checkpageの第一引数は数字変数です。"},
        ScriptCase{"lookbackcolor_wants_a_colour", "lookbackcolor 255", "",
                   "エラー: lookbackcolorのパラメータは#rrggbbの色指定です。"}),
    CaseName{});

// Whether text cell `index` of line `line` (0 = first) shows lookback-coloured (yellow) text.
bool cellShowsText(const Engine& engine, int index, int line = 0) {
  const graphics::Surface& screen = engine.screenSurface;
  const int left = 21 + 26 * index, top = 16 + 28 * line;
  for (int y = top; y < top + 26; ++y)
    for (int x = left; x < left + 26; ++x) {
      const uint8_t* pixel = screen.rowFromTop(y) + x * 3;  // blue, green, red
      if (pixel[2] > 200 && pixel[1] > 200 && pixel[0] < 120) return true;
    }
  return false;
}

// A click wait with the cursor of a text wait, run until the input runs out or it ends.
InProcessRun clickWaitOverLog(GameFolder& game, const std::string& input, int pages, const std::string& define = "") {
  return runOverLog(game, "click\nmov %1,1\nend", pages, input, define);
}

TEST(TextLog, IsOnAgainAtTheNextStartOfTheGame) {
  GameFolder game;
  // %300 is global: the first pass turns the log off and starts again; the second writes a page.
  game.writeScript("0.txt", gameScript("mov %300,%300+1\nif %300 == 2 goto *second\nlookbackoff\nreset\n"
                                       "*second\nあ\ntextcommit"));
  InProcessRun run = runInProcess(game);
  ASSERT_EQ(run.status, base::ExitStatus::Normal);
  EXPECT_TRUE(run.engine->log.logEnabled);
  EXPECT_EQ(run.engine->log.pageCount(), 1);
}

TEST(Lookback, WheelUpInAClickWaitShowsTheNewestPage) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(""));
  auto platform = std::make_unique<platform::HeadlessPlatform>(platform::parseInputScript("wait wheel up\n"),
                                                               platform::TimeLimit());
  InProcessRun run = prepareInProcess(game, std::move(platform));
  Engine& engine = *run.engine;
  for (int count = 1; count <= 2; ++count) writePage(engine, count);
  engine.waits.cursorKind = text::CursorKind::ClickWait;
  EXPECT_THROW(text::clickWait(engine, text::WaitKind::Click), base::ProgramExit);
  // The newest page: two characters, the second on the second line.
  EXPECT_TRUE(cellShowsText(engine, 0));
  EXPECT_FALSE(cellShowsText(engine, 1));
  EXPECT_TRUE(cellShowsText(engine, 0, 1));
  EXPECT_FALSE(cellShowsText(engine, 1, 1));
  EXPECT_TRUE(engine.log.textHiddenForLookback);
}

TEST(Lookback, PageUpStopsAtTheOldestKeptPage) {
  GameFolder game;
  // Pages of 1 … 5 characters, the first alone on its line; three are kept.
  InProcessRun run = clickWaitOverLog(game, "wait wheel up\nwait key PageUp\nwait key PageUp\nwait key PageUp\n", 5,
                                      "maxkaisoupage 3\nlookbackvoice \"turn.wav\"");
  EXPECT_EQ(run.status, base::ExitStatus::InputExhausted);
  // Page 3 holds three characters: the first on line one, two on line two.
  EXPECT_TRUE(cellShowsText(*run.engine, 0));
  EXPECT_FALSE(cellShowsText(*run.engine, 1));
  EXPECT_TRUE(cellShowsText(*run.engine, 1, 1));
  EXPECT_FALSE(cellShowsText(*run.engine, 2, 1));
  EXPECT_EQ(channelView(*run.engine, sound::kWaveChannel).starts, 3);
  EXPECT_EQ(run.engine->sound.music.waveFile, "turn.wav");
}

TEST(Lookback, WheelDownOnTheNewestPageClosesIt) {
  GameFolder game;
  InProcessRun run =
      clickWaitOverLog(game, "wait wheel up\nwait wheel down\nwait click 1 1\n", 2, "clickvoice \"a.wav\",\"b.wav\"");
  EXPECT_EQ(run.status, base::ExitStatus::Normal);
  EXPECT_EQ(run.engine->variables.getNum(1), 1);
  EXPECT_FALSE(run.engine->log.textHiddenForLookback);
  EXPECT_FALSE(cellShowsText(*run.engine, 0));
  EXPECT_EQ(channelView(*run.engine, sound::kWaveChannel).starts, 1);
  EXPECT_EQ(run.engine->sound.music.waveFile, "a.wav");
}

TEST(Lookback, AnEmptyLogDoesNotOpen) {
  GameFolder game;
  InProcessRun run = clickWaitOverLog(game, "wait wheel up\nwait click 1 1\n", 0);
  EXPECT_EQ(run.status, base::ExitStatus::Normal);
  EXPECT_EQ(run.engine->variables.getNum(1), 1);
}

// Solid 20 × 10 button images: older red (highlighted) and green, newer blue (highlighted) and white.
const char* writeButtons(GameFolder& game) {
  auto solid = [](uint32_t colour) {
    BmpOptions options;
    options.width = 20;
    options.height = 10;
    options.pixel = [colour](int, int) { return colour; };
    return bmpFile(options);
  };
  game.writeBytes("uon.bmp", solid(0xFF0000));
  game.writeBytes("uoff.bmp", solid(0x00FF00));
  game.writeBytes("don.bmp", solid(0x0000FF));
  game.writeBytes("doff.bmp", solid(0xFFFFFF));
  return "lookbackbutton \":c;uon.bmp\",\":c;uoff.bmp\",\":c;don.bmp\",\":c;doff.bmp\"\n"
         "lookbackvoice \"turn.wav\"";
}

TEST(Lookback, ButtonsTurnPagesAndShowTheirHighlight) {
  GameFolder game;
  const char* define = writeButtons(game);
  // Older page by its button at the top-right corner, then the input runs out on page 2.
  InProcessRun run = clickWaitOverLog(game, "wait wheel up\nwait click 630 5\n", 3, define);
  EXPECT_EQ(run.status, base::ExitStatus::InputExhausted);
  EXPECT_EQ(channelView(*run.engine, sound::kWaveChannel).starts, 1);
  EXPECT_EQ(run.engine->sound.music.waveFile, "turn.wav");
  const graphics::Surface& screen = run.engine->screenSurface;
  const uint8_t* older = screen.rowFromTop(5) + 630 * 3;
  const uint8_t* newer = screen.rowFromTop(475) + 630 * 3;
  EXPECT_EQ((std::array<uint8_t, 3>{older[0], older[1], older[2]}), (std::array<uint8_t, 3>{0, 0, 255}))
      << "the older button, highlighted under the pointer";
  EXPECT_EQ((std::array<uint8_t, 3>{newer[0], newer[1], newer[2]}), (std::array<uint8_t, 3>{255, 255, 255}))
      << "the newer button";
}

TEST(Lookback, FindsTheButtonUnderThePointerAfterAWheelTurnUnlessModeLumeto) {
  struct Case {
    const char* extraDefine;
    std::array<uint8_t, 3> olderButton;  // blue, green, red
  };
  for (Case test : {Case{"", {0, 0, 255}}, Case{"\nmode_lumeto", {0, 255, 0}}}) {
    GameFolder game;
    const std::string define = std::string(writeButtons(game)) + test.extraDefine;
    // The pointer rests on the older button; the wheel opens the screen without moving it.
    InProcessRun run = clickWaitOverLog(game, "wait move 630 5\nwait wheel up\n", 3, define);
    EXPECT_EQ(run.status, base::ExitStatus::InputExhausted);
    const uint8_t* older = run.engine->screenSurface.rowFromTop(5) + 630 * 3;
    EXPECT_EQ((std::array<uint8_t, 3>{older[0], older[1], older[2]}), test.olderButton) << test.extraDefine;
  }
}

TEST(Lookback, TheNewerButtonAndAClickElsewhereLeadBackToTheWait) {
  GameFolder game;
  const char* define = writeButtons(game);
  // The newer button lies at the bottom-right corner; the screen's middle holds no button.
  InProcessRun run = clickWaitOverLog(game, "wait wheel up\nwait key Up\nwait click 635 475\nwait click 300 300\n"
                                            "wait click 1 1\n",
                                      3, define);
  EXPECT_EQ(run.status, base::ExitStatus::Normal);
  EXPECT_EQ(run.engine->variables.getNum(1), 1);
  EXPECT_EQ(channelView(*run.engine, sound::kWaveChannel).starts, 2);
  EXPECT_EQ(run.engine->sound.music.waveFile, "turn.wav");
}

struct CloseCase {
  const char* name;
  const char* input;  // after the wheel that opened the lookback on page 1
};

void PrintTo(const CloseCase& test, std::ostream* out) { *out << test.name; }

class LookbackCloses : public ::testing::TestWithParam<CloseCase> {};

// Each way out of the newest page leads back to the click wait, which the last click ends.
TEST_P(LookbackCloses, BackToTheWait) {
  GameFolder game;
  InProcessRun run = clickWaitOverLog(game, std::string("wait wheel up\n") + GetParam().input + "wait click 1 1\n", 2,
                                      "lookbackvoice \"turn.wav\"");
  EXPECT_EQ(run.status, base::ExitStatus::Normal);
  EXPECT_EQ(run.engine->variables.getNum(1), 1);
  EXPECT_FALSE(run.engine->log.textHiddenForLookback);
  EXPECT_EQ(channelView(*run.engine, sound::kWaveChannel).starts, 0) << "no page was turned";
}

INSTANTIATE_TEST_SUITE_P(Lookback, LookbackCloses,
                         ::testing::Values(CloseCase{"right_click", "wait rclick 300 300\n"},
                                           CloseCase{"escape", "wait key Escape\n"},
                                           CloseCase{"down", "wait key Down\n"},
                                           CloseCase{"page_down", "wait key PageDown\n"},
                                           CloseCase{"wheel_down", "wait wheel down\n"},
                                           CloseCase{"click_elsewhere", "wait click 300 300\n"}),
                         CaseName{});

struct ReplayCase {
  const char* name;
  const char* setup;  // window and ruby settings
  const char* page;   // the page's text, ended by its page wait
};

void PrintTo(const ReplayCase& test, std::ostream* out) { *out << test.name; }

class LookbackReplay : public ::testing::TestWithParam<ReplayCase> {};

// The lookback screen puts every character where the page had it. Over a window that does not
// tint, white text and the lookback's yellow differ only in blue, so the red channel of the
// screen must be the same pixel for pixel.
TEST_P(LookbackReplay, PutsThePageWhereItWas) {
  const ReplayCase& test = GetParam();
  const std::string script = std::string(test.setup) + test.page + "\\";
  TextRunOptions atPageWait;
  atPageWait.input = "wait move 0 0\n";
  TextRun page(script, atPageWait);
  TextRunOptions inLookback;
  inLookback.input = "wait click 1 1\nwait wheel up\n";
  TextRun lookback(script + "\nclick", inLookback);
  ASSERT_TRUE(lookback.engine().log.textHiddenForLookback);
  long lit = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(lookback.screen(x, y).red, page.screen(x, y).red) << "at (" << x << ", " << y << ")";
      lit += page.screen(x, y).red > 0;
    }
  EXPECT_GT(lit, 0);
}

// 26-pixel cells at (20, 20), ten to a line; instant, no shadow, a window that does not tint.
constexpr const char* kHorizontal = "setwindow 20,20,10,4,26,26,0,14,0,0,0,#ffffff,0,0,639,479\n";
constexpr const char* kVertical = "setwindow 20,20,10,4,26,26,14,0,0,0,0,#ffffff,0,0,639,479\ntateyoko 1\n";

INSTANTIATE_TEST_SUITE_P(
    Lookback, LookbackReplay,
    ::testing::Values(
        ReplayCase{"automatic_wrap", kHorizontal, "あいうえおかきくけこさしす"},
        ReplayCase{"bold_with_shadow", "setwindow 20,20,10,4,26,26,0,14,0,1,1,#ffffff,0,0,639,479\nrubyon 13,13\n",
                   "あいう\n(字/あいうえお)字"},
        ReplayCase{"line_break_vertical", kVertical, "あい\nうえお"},
        // A reading longer than its base moves the base and what follows; a short one spreads.
        ReplayCase{"long_ruby", "", "rubyon 13,13\n(字/あいうえお)字"},
        ReplayCase{"long_ruby_horizontal_window", kHorizontal, "rubyon 13,13\n(字/あいうえお)字"},
        ReplayCase{"short_ruby_horizontal_window", kHorizontal, "rubyon 13,13\n(字字字/あい)字"},
        ReplayCase{"long_ruby_vertical", kVertical, "rubyon 13,13\n(字/あいうえお)字"},
        ReplayCase{"short_ruby_vertical", kVertical, "rubyon 13,13\n(字字字/あい)字"}),
    CaseName{});

TEST(Lookback, AButtonTakesClicksStrictlyInsideItsCorner) {
  struct Case {
    int x, y;
    bool turns;  // to the older page; otherwise the screen closes
  };
  // The 20 × 10 older button stands at x 620 … 639, y 0 … 9 of the 640 × 480 window; on page 1
  // there is no newer button.
  for (Case test : {Case{621, 1, true}, Case{639, 9, true}, Case{620, 5, false}, Case{630, 0, false},
                    Case{630, 475, false}}) {
    GameFolder game;
    const char* define = writeButtons(game);
    const std::string input = "wait wheel up\nwait click " + std::to_string(test.x) + " " + std::to_string(test.y) + "\n";
    InProcessRun run = clickWaitOverLog(game, input, 3, define);
    EXPECT_EQ(run.status, base::ExitStatus::InputExhausted);
    EXPECT_EQ(run.engine->log.textHiddenForLookback, test.turns) << test.x << "," << test.y;
    EXPECT_EQ(channelView(*run.engine, sound::kWaveChannel).starts, test.turns ? 1 : 0) << test.x << "," << test.y;
  }
}

TEST(Lookback, AHeldKeyTurnsAPageEvery125Milliseconds) {
  GameFolder game;
  // Held 300 ms: pages 2, 3 and 4 (at 0, 125 and 250 ms); a new press turns at once, to page 5.
  InProcessRun run = clickWaitOverLog(
      game, "wait wheel up\nwait keydown PageUp\n+300 keyup PageUp\n+10 keydown Up\n+10 keyup Up\n", 5,
      "lookbackvoice \"turn.wav\"");
  EXPECT_EQ(run.status, base::ExitStatus::InputExhausted);
  EXPECT_EQ(channelView(*run.engine, sound::kWaveChannel).starts, 4);
  // Page 5 is the oldest: one character alone.
  EXPECT_TRUE(cellShowsText(*run.engine, 0));
  EXPECT_FALSE(cellShowsText(*run.engine, 0, 1));
}

TEST(Lookback, SpritesServeAsButtonsWhileTheirPageExists) {
  struct Case {
    const char* input;  // after the wheel that opened page 1 of 3
    bool olderVisible, newerVisible;
    int olderCell, newerCell;
  };
  // Sprite 10 (older) at 600,0 and sprite 11 (newer) at 600,460, two 20 × 10 cells each.
  for (Case test : {Case{"", true, false, 0, 0}, Case{"wait move 610 5\n", true, false, 1, 0},
                    Case{"wait key PageUp\nwait key PageUp\nwait move 610 465\n", false, true, 0, 1},
                    Case{"wait key PageUp\nwait move 1 1\n", true, true, 0, 0}}) {
    GameFolder game;
    BmpOptions cells;
    cells.width = 40;
    cells.height = 10;
    game.writeBytes("button.bmp", bmpFile(cells));
    InProcessRun run = runOverLog(game,
                                  "lsp 10,\":c/2,0,3;button.bmp\",600,0\nlsp 11,\":c/2,0,3;button.bmp\",600,460\n"
                                  "click\nend",
                                  3, std::string("wait wheel up\n") + test.input, "lookbacksp 10,11");
    EXPECT_EQ(run.status, base::ExitStatus::InputExhausted) << test.input;
    const graphics::SpriteSlot& older = run.engine->graphics.sprites[10];
    const graphics::SpriteSlot& newer = run.engine->graphics.sprites[11];
    EXPECT_EQ(older.visible != 0, test.olderVisible) << test.input;
    EXPECT_EQ(newer.visible != 0, test.newerVisible) << test.input;
    EXPECT_EQ(older.surface.cell, test.olderCell) << test.input;
    EXPECT_EQ(newer.surface.cell, test.newerCell) << test.input;
  }
}

TEST(Lookback, ClosingHidesTheSpriteButtons) {
  GameFolder game;
  BmpOptions cells;
  cells.width = 40;
  cells.height = 10;
  game.writeBytes("button.bmp", bmpFile(cells));
  InProcessRun run = runOverLog(game, "lsp 10,\":c/2,0,3;button.bmp\",600,0\nclick\nmov %1,1\nend", 2,
                                "wait wheel up\nwait wheel down\nwait click 1 1\n", "lookbacksp 10,11");
  EXPECT_EQ(run.status, base::ExitStatus::Normal);
  EXPECT_EQ(run.engine->graphics.sprites[10].visible, 0);
}

}  // namespace
}  // namespace torvane::testing
