// Stepping back through the pages played: a step back shows the page as playing to it did
// (screen, variables, music, the random generator), a choice may be chosen again, and what a
// step back may not do it refuses with nothing changed.

#include "platform/headless/input_script.h"
#include "save/rollback.h"
#include "save/save_state.h"
#include "support/in_process.h"
#include "support/movie_files.h"
#include "support/scene_game.h"
#include "support/sound_game.h"

#include <gtest/gtest.h>

#include <string>

namespace torvane::testing {
namespace {

// Lines are joined as they are, so each must bring its own newline. A count of 0 gives an empty
// string, which the cases that step back to the first page rely on.
std::string repeated(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

std::string clicks(int count) { return repeated("wait click 1 1\n", count); }

// Newlines at the end are dropped before the search, or the last line of text that ends in one
// would be empty. The unnamed namespace lets another test file have a function of the same name.
std::string lastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  const size_t start = trimmed.rfind('\n');
  return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

// The pictures differ in size and colour, so a sprite left out, left over or swapped after a step
// back shows in the comparison of the screens.
void writePictures(GameFolder& game) {
  writeSolidBmp(game, "red.bmp", 40, 40, 0xFF0000);
  writeSolidBmp(game, "blue.bmp", 60, 30, 0x0000FF);
}

// Three pages that change the scene, the text colour, the variables and the music.
constexpr const char* kScenePages =
    "bg #204060,1\n"
    "lsp 1,\"red.bmp\",100,200\n"
    "mov %0,1 : mov $0,\"first\"\n"
    "一ページ目\\\n"
    "bg #ffffff,1\n"
    "lsp 1,\"red.bmp\",300,250 : lsp 2,\"blue.bmp\",20,300\n"
    "bgm \"tune.ogg\"\n"
    "#ff0000\n"
    "mov %0,2 : mov $0,\"second\" : mov ?0[1],7\n"
    "二ページ目\\\n"
    "csp 1 : bg #000000,1\n"
    "bgmstop\n"
    "mov %0,3 : mov $0,\"third\" : mov ?0[1],8\n"
    "三ページ目\\\n"
    "end\n";

struct StepBackCase {
  const char* name;
  // Must be at least stepsBack, because the reference run clicks through the difference of the
  // two.
  int pagesForward;   // pages clicked through
  int stepsBack;      // then stepped back over
  // Carries its own newline, as repeated() adds none.
  const char* stepKey;  // the input line of one step
};

// GoogleTest finds this by the type of its argument and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const StepBackCase& test, std::ostream* out) { *out << test.name; }

class StepBack : public ::testing::TestWithParam<StepBackCase> {};

// Two runs must end on the same page: one clicks to it, the other goes past it and steps back.
// With 2 pages forward and 1 step back, the first run clicks once and stands on page two, and the
// second clicks twice to page three and steps back to page two.
TEST_P(StepBack, ShowsThePageAsPlayingToItDid) {
  const StepBackCase& test = GetParam();
  GameFolder game;
  writePictures(game);
  game.writeBytes("tune.ogg", soundFixture("short.ogg"));
  // The array goes into the define block, since kScenePages sets ?0[1] and an array has to be
  // declared before the game starts.
  game.writeScript("0.txt", gameScript(kScenePages, "dim ?0[2]"));
  ScreenshotRun reached = runForScreenshot(game, {.input = clicks(test.pagesForward - test.stepsBack)});
  ScreenshotRun steppedBack =
      runForScreenshot(game, {.input = clicks(test.pagesForward) + repeated(test.stepKey, test.stepsBack)});
  ASSERT_EQ(steppedBack.result.status, 4) << steppedBack.result.standardError;
  EXPECT_EQ(steppedBack.result.variables, reached.result.variables);
  // The stepped back run has also printed the pages it went past, so just the last line can agree.
  EXPECT_EQ(lastLine(steppedBack.result.text), lastLine(reached.result.text));
  ASSERT_EQ(steppedBack.image.width, reached.image.width);
  EXPECT_TRUE(steppedBack.image.rgb == reached.image.rgb) << "the screens differ";
}

// Cases with equal numbers compare with a run that never left the first page. The last case sends
// its keys with "+0" in place of "wait", so they do not hold back until the game is waiting, and
// both steps must still be carried out.
INSTANTIATE_TEST_SUITE_P(
    Pages, StepBack,
    ::testing::Values(StepBackCase{"OnePageBackWithBackspace", 2, 1, "wait key BackSpace\n"},
                      StepBackCase{"TwoPagesBackWithBackspace", 2, 2, "wait key BackSpace\n"},
                      StepBackCase{"OnePageBackFromTheMenu", 1, 1, "wait menu 40103\n"},
                      StepBackCase{"AStepBackThatArrivesBeforeTheWait", 2, 2, "+0 key BackSpace\n"}),
    CaseName{});

// The run stays in this process so that a test can look into the engine afterwards, at the log and
// the music, which the picture and the variables do not show.
InProcessRun playInput(const GameFolder& game, const std::string& input) {
  return runInProcess(game, std::make_unique<platform::HeadlessPlatform>(platform::parseInputScript(input),
                                                                         platform::TimeLimit()));
}

TEST(StepBackOverAPage, BringsBackItsMusicAndLogAndLeavesGlobalsAsTheyAre) {
  GameFolder game;
  writePictures(game);
  game.writeBytes("tune.ogg", soundFixture("short.ogg"));
  game.writeScript("0.txt", gameScript(std::string("inc %200\n") + kScenePages, "dim ?0[2]"));
  // One click ends on page two, the same page that two clicks and a step back reach in the next
  // run.
  InProcessRun reached = playInput(game, clicks(1));
  InProcessRun steppedBack = playInput(game, clicks(2) + "wait key BackSpace\n");
  ASSERT_FALSE(reached.error);
  ASSERT_FALSE(steppedBack.error);
  const Engine& engine = *steppedBack.engine;
  // Page three stopped the music, so the step back has to bring the tune of page two back, not
  // just leave alone what is playing.
  EXPECT_EQ(engine.sound.music.mp3File, "tune.ogg");
  EXPECT_EQ(engine.variables.getNum(0), 2);
  EXPECT_EQ(engine.variables.getNum(200), 1) << "a global variable is not stepped back";
  // The reference never saw page three. Equal logs therefore mean that the page stepped back over
  // is gone and the ones before it were neither lost nor entered twice.
  EXPECT_EQ(engine.log.pages, reached.engine->log.pages) << "the third page left the log";
  EXPECT_EQ(engine.log.current, reached.engine->log.current);
}

// The generator is put back with the page: the numbers drawn on the page again are the same.
TEST(StepBackOverAPage, DrawsTheSameRandomNumbersAgain) {
  GameFolder game;
  // The numbers are drawn after the @ of page two. On the first pass %201 becomes 1 and the draws
  // are copied to the globals %200 and %202; on the second it becomes 2 and the copies are left
  // alone. The globals survive the step back, so the first draws can be compared with the second.
  const std::string body =
      "一ページ目\\\n"
      "二ページ目@\n"
      "rnd %1,30000 : rnd %2,30000\n"
      "inc %201 : if %201==1 mov %200,%1 : if %201==1 mov %202,%2\n"
      "続き\\\n"
      "end\n";
  game.writeScript("0.txt", gameScript(body));
  // Two clicks lead past page one and the @ to the wait at the end of page two, and BackSpace
  // returns to page one. The three clicks then pass page one, the @ and the end of page two again,
  // and the script ends with status 0.
  RunResult result = runHeadless(game, {.input = clicks(2) + "wait key BackSpace\n" + clicks(3)});
  ASSERT_EQ(result.status, 0) << result.standardError;
  auto dump = result.dump();
  EXPECT_EQ(dump["%201"], "2") << "the page was played twice";
  // With draws out of 30000, two pairs that agree by chance are one case in 900 million, so
  // equality means that the generator was put back.
  EXPECT_EQ(dump["%1"], dump["%200"]);
  EXPECT_EQ(dump["%2"], dump["%202"]);
}

TEST(StepBackOverAChoice, LetsThePlayerChooseTheOtherBranch) {
  GameFolder game;
  // Each branch sets its own value and prints its own page, so the final %0 tells which one was
  // chosen last. Each also ends by itself, or the left branch would run on into the right.
  const std::string body =
      "mov %0,0\n"
      "はじめ\\\n"
      "select \"左\",*left,\"右\",*right\n"
      "*left\n"
      "mov %0,1\n"
      "左の道\\\n"
      "end\n"
      "*right\n"
      "mov %0,2\n"
      "右の道\\\n"
      "end\n";
  game.writeScript("0.txt", gameScript(body));
  // Down lights the first choice, Up the last.
  RunResult result = runHeadless(game, {.input = "wait click 1 1\nwait key Down\nwait key Return\n"
                                                 "wait key BackSpace\n"
                                                 "wait key Up\nwait key Return\nwait click 1 1\n"});
  ASSERT_EQ(result.status, 0) << result.standardError;
  // The left branch had set 1 before the step back, and the right one now leaves 2.
  EXPECT_EQ(result.variables, "%0=2\n");
  // The text is a record of what was printed, so the left branch stays in it. The opening page
  // appears once, which shows that the step landed on the choice itself and not on the page before
  // it.
  EXPECT_EQ(result.text, "はじめ\\\\\n左の道\\\\\n右の道\\\\\n");
}

// Refused steps leave the run exactly as it would have gone without them.
struct RefusalCase {
  const char* name;
  // Goes into the define block, which is where the right-click case names its subroutine with
  // rgosub.
  const char* define;
  const char* body;
  // The same input as withKey except for the one key that must be refused. It may hold a BackSpace
  // that succeeds, as the case past the oldest page does.
  const char* withoutKey;
  const char* withKey;
  // Left out by the cases that need no extra file, which then get null.
  void (*prepare)(GameFolder&) = nullptr;
};

void PrintTo(const RefusalCase& test, std::ostream* out) { *out << test.name; }

class StepBackRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(StepBackRefused, ChangesNothing) {
  const RefusalCase& test = GetParam();
  GameFolder game;
  // Null for all cases but the one with the movie.
  if (test.prepare) test.prepare(game);
  game.writeScript("0.txt", gameScript(test.body, test.define));
  ScreenshotRun plain = runForScreenshot(game, {.input = test.withoutKey});
  ScreenshotRun refused = runForScreenshot(game, {.input = test.withKey});
  // The status is compared with that of the plain run and not with a fixed number, so what counts
  // is that the key made no difference.
  EXPECT_EQ(refused.result.status, plain.result.status) << refused.result.standardError;
  EXPECT_EQ(refused.result.variables, plain.result.variables);
  // The whole text is compared here, unlike after a step that succeeds, because a refused one must
  // not print a page again.
  EXPECT_EQ(refused.result.text, plain.result.text);
  EXPECT_TRUE(refused.image.rgb == plain.image.rgb) << "the screens differ";
}

// With 400 ms to a segment, the key that comes 200 after the click arrives while the movie is
// still playing.
void writeMovieFile(GameFolder& game) { writeMovie(game, "clip.mpg", {.colours = {"0xff0000", "0x00ff00"}, .segmentMs = 400}); }

// In the case past the oldest page, the first BackSpace returns from page two to page one and the
// second has nowhere to go, so the click after it leads to page two again with %0 at 2. In the
// button loop the button covers the whole screen, so the click at 5,5 ends btnwait and the
// subroutine returns as usual; a step back there would have left it halfway.
INSTANTIATE_TEST_SUITE_P(
    Refusals, StepBackRefused,
    ::testing::Values(
        RefusalCase{"OnTheFirstPage", "", "mov %0,1\n一ページ目\\\nmov %0,2\n二ページ目\\\nend\n",
                    "wait click 1 1\n", "wait key BackSpace\nwait click 1 1\n"},
        RefusalCase{"PastTheOldestPageKept", "", "mov %0,1\n一ページ目\\\nmov %0,2\n二ページ目\\\nend\n",
                    "wait click 1 1\nwait key BackSpace\nwait click 1 1\n",
                    "wait click 1 1\nwait key BackSpace\nwait key BackSpace\nwait click 1 1\n"},
        RefusalCase{"InAButtonLoopOfTheRightClickSubroutine", "rgosub *menu",
                    "一ページ目\\\nmov %0,2\n二ページ目\\\nend\n"
                    "*menu\nmov %1,1\nbtndef \"\"\nbtn 1,0,0,640,480,0,0\nbtnwait %2\nmov %3,%2\nreturn\n",
                    "wait click 1 1\nwait rclick 1 1\nwait click 5 5\n",
                    "wait click 1 1\nwait rclick 1 1\nwait key BackSpace\nwait click 5 5\n"},
        RefusalCase{"WhileAMoviePlays", "", "一ページ目\\\nmpegplay \"clip.mpg\",0\nmov %1,1\n二ページ目\\\nend\n",
                    "wait click 1 1\n", "wait click 1 1\n+200 key BackSpace\n", writeMovieFile},
        RefusalCase{"WhenTheGameTakesBackspaceForItself", "",
                    "getfunction\n一ページ目\\\nmov %0,2\n二ページ目\\\nend\n", "wait click 1 1\n",
                    "wait click 1 1\nwait key BackSpace\n"}),
    CaseName{});

// Played to the end of a thousand pages, the pages played stay within their budget, and stepping
// back over many of them (across the pages kept whole) gives each page as it was.
TEST(PagesPlayed, AThousandPagesStayWithinTheBudget) {
  GameFolder game;
  // With autoclick on, the thousand pages turn by themselves, so the input is not needed before
  // the last page, where autoclick is off again. The loop is left when %0 has reached 1000, and
  // that makes the last page number 1001.
  const std::string body =
      "autoclick 1\n"
      "*page\n"
      "inc %0\n"
      "ページ%0の文\\\n"
      "if %0<1000 goto *page\n"
      "autoclick 0\n"
      "最後のページ\\\n"
      "end\n";
  game.writeScript("0.txt", gameScript(body));
  // The 40 keys wait for the game to stop, so the first of them arrives on the last page.
  InProcessRun run = runInProcess(game, std::make_unique<platform::HeadlessPlatform>(
                                            platform::parseInputScript(repeated("wait key BackSpace\n", 40)),
                                            platform::TimeLimit()));
  ASSERT_FALSE(run.error);
  // Read after the 40 steps back, so the limits below are checked on a list that has been both
  // filled and stepped through.
  const save::PagesPlayed& played = run.engine->saves.pagesPlayed;
  ASSERT_GE(played.pages.size(), save::kPagesKeptAtLeast);
  // The number of pages and the bytes they take are limited separately, and both limits must hold
  // at once.
  EXPECT_LE(played.pages.size(), save::kPagesKeptAtMost);
  EXPECT_LE(played.bytes, save::kPagesBudgetBytes);
  // A plain page's save point is some 20 KB of snapshot; kept, it is a small part of that.
  EXPECT_LT(played.bytes / played.pages.size(), 1024u);
  // The first step goes back from the last page to the thousandth.
  EXPECT_EQ(run.engine->variables.getNum(0), 1000 - 39);
  // The first of the 40 steps shows page 1000 and each further one goes down by one, so the last
  // shows 1000 - 39 = 961. The script's number is displayed in full-width digits, and these lines
  // are not escaped, so a single backslash ends the page.
  EXPECT_EQ(run.displayedLines().back(), "ページ９６１の文\\");
}

}  // namespace
}  // namespace torvane::testing
