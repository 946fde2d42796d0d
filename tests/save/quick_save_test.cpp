// The quick save (F5) and quick load (F9 after a question) beside the game's slots, the notice
// over the scene, and the resume save an orderly end writes for --resume; over several runs of
// one game folder.

#include "host/window_proc.h"
#include "save/save_state.h"
#include "support/in_process.h"
#include "support/scene_game.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

// Three pages, each with its own background, sprite place and variables.
constexpr const char* kPages =
    "bg #802020,1\n"
    "mov %0,1 : mov $0,\"one\"\n"
    "一ページ目\\\n"
    "bg #208020,1\n"
    "mov %0,2 : mov $0,\"two\"\n"
    "二ページ目\\\n"
    "bg #202080,1\n"
    "mov %0,3 : mov $0,\"three\"\n"
    "三ページ目\\\n"
    "end\n";

// Each line is one click that is held until the game waits for input. Clicks(2) plays kPages to
// its third page, and clicks(0) gives an empty input that leaves the game at its first page.
std::string clicks(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "wait click 1 1\n";
  return lines;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The newlines at the end go first, because otherwise the last line of "a\nb\n" would come out
// empty. With them gone the text is "a\nb", the search from the back finds the newline at 1, and
// "b" is returned. Text of newlines alone gives an empty string.
std::string lastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  const size_t start = trimmed.rfind('\n');
  return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

// The run that plays to the page with clicks alone: what a load of that page must show.
struct Reference {
  // Variables, text and picture come from one run, so expectSamePage compares a load with a single
  // consistent state.
  ScreenshotRun run;
};

// The count is of clicks before the page, not the page's number: 0 stands on the first page, 1 on
// the second, 2 on the third. The run stops when its input is used up, which is no orderly end, so
// it leaves no resume save behind in the shared folder.
Reference pageReached(const GameFolder& game, int clicksBefore) {
  return {runForScreenshot(game, {.input = clicks(clicksBefore)})};
}

// Only the last line of the text is compared, since a run that loads a page has a different
// history before it: it may have shown the first page and then jumped, where the reference clicked
// through.
void expectSamePage(const ScreenshotRun& actual, const ScreenshotRun& expected) {
  EXPECT_EQ(actual.result.variables, expected.result.variables);
  EXPECT_EQ(lastLine(actual.result.text), lastLine(expected.result.text));
  // A failed ASSERT leaves this helper but not the test that called it. It keeps pictures of
  // different widths from being compared pixel by pixel.
  ASSERT_EQ(actual.image.width, expected.image.width);
  // The comparison is made inside EXPECT_TRUE so that a failure prints the short message and not
  // two whole pictures.
  EXPECT_TRUE(actual.image.rgb == expected.image.rgb) << "the screens differ";
}

TEST(QuickSave, IsLoadedByTheNextRunAfterItsQuestion) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(kPages));
  const Reference second = pageReached(game, 1);
  // The click after F5 moves on to the third page, so the page saved differs from the page the run
  // ended on. A load that brought back the last page shown would fail against the reference of
  // page two.
  RunResult saving = runHeadless(game, {.input = clicks(1) + "wait key F5\n" + clicks(1)});
  ASSERT_EQ(saving.status, 4) << saving.standardError;
  EXPECT_TRUE(fs::exists(game.path() / "quick.dat"));
  EXPECT_FALSE(fs::exists(game.path() / "save1.dat")) << "no slot of the game's is used";
  // This is a new run standing on the first page, so whatever it shows of page two can only come
  // from quick.dat. The headless run prints the question to standard error, where the test looks
  // for it.
  ScreenshotRun loaded = runForScreenshot(game, {.input = "wait key F9\n+0 answer yes\n"});
  ASSERT_EQ(loaded.result.status, 4) << loaded.result.standardError;
  EXPECT_TRUE(contains(loaded.result.standardError, "クイックロードしますか？"));
  expectSamePage(loaded, second.run);
}

TEST(QuickSave, AnsweredNoLoadsNothing) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(kPages));
  ASSERT_EQ(runHeadless(game, {.input = clicks(1) + "wait key F5\n"}).status, 4);
  const Reference first = pageReached(game, 0);
  // The saved page is the second and this run stands on the first. Had the load gone ahead in
  // spite of the answer, %0 would be 2 and the background green, and the comparison with the first
  // page would fail.
  ScreenshotRun kept = runForScreenshot(game, {.input = "wait key F9\n+0 answer no\n"});
  expectSamePage(kept, first.run);
}

TEST(QuickSave, WithoutAQuickSaveF9AsksNothing) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(kPages));
  RunResult result = runHeadless(game, {.input = "wait key F9\n"});
  EXPECT_EQ(result.status, 4);
  // The shorter word is searched for, not the whole question, so a message about quick loading in
  // other wording is caught too.
  EXPECT_FALSE(contains(result.standardError, "クイックロード"));
}

// A save through the game's own slots sets the status that getret reads. The quick save here
// succeeds between a failed savegame and the getret, so if it touched that status the script would
// read 0 instead of 1.
TEST(QuickSave, LeavesTheScriptsGetretStatusAlone) {
  GameFolder game;
  // savegame 0 fails (a folder lies where its file would go), so getret gives 1.
  fs::create_directory(game.path() / "save0.dat");
  game.writeScript("0.txt", gameScript("savegame 0\nページ@\ngetret %1\nend\n"));
  // F5 arrives at the wait of the @, and the click then lets the script run on to getret and end,
  // which is why the status is 0 here and not 4.
  RunResult result = runHeadless(game, {.input = "wait key F5\n+0 click 1 1\n"});
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=1\n");
  // This shows that the quick save really was written, so the status had a success that could have
  // overwritten it.
  EXPECT_TRUE(fs::exists(game.path() / "quick.dat"));
}

// Before the *define block has given way to the game, there is no game to load into.
TEST(QuickSave, F9BeforeTheGameStartsLoadsNothing) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(kPages));
  // A quick save is made first, so that F9 has a file it could load and its refusal below must
  // come from the state of the game.
  ASSERT_EQ(runHeadless(game, {.input = clicks(1) + "wait key F5\n"}).status, 4);
  InProcessRun loaded = loadInProcess(game);
  platform::Message press;
  press.kind = platform::MessageKind::KeyDown;
  // The virtual key codes of the function keys follow one another, so F1 + 8 is F9.
  press.virtualKey = platform::key::F1 + 8;
  // The message goes straight to the window procedure, because an input script would need a
  // running game to deliver it to.
  host::windowProc(*loaded.engine, press);
  // Neither a load waiting to be carried out nor a reset of the script may be left behind, as
  // either would act later, once the game runs.
  EXPECT_FALSE(loaded.engine->saves.askedLoad.has_value());
  EXPECT_FALSE(loaded.engine->script.resetRequested);
}

TEST(QuickSave, TheFunctionKeysOfAGameThatTakesThemStayItsOwn) {
  GameFolder game;
  // The getfunction stands before the first page, so the game has taken the keys by the time the
  // click leads to page two and F5 arrives. The std::string is needed because two C strings cannot
  // be joined with +.
  game.writeScript("0.txt", gameScript(std::string("getfunction\n") + kPages));
  RunResult result = runHeadless(game, {.input = clicks(1) + "wait key F5\nwait key F9\n"});
  EXPECT_EQ(result.status, 4);
  EXPECT_FALSE(fs::exists(game.path() / "quick.dat"));
}

// The notice lies over what the window shows for a second; the scene below stays as it was.
TEST(QuickSaveNotice, ShowsForASecondOverTheSceneAndLeavesIt) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(kPages));
  const Reference first = pageReached(game, 0);
  // The input ends with F5, so the picture is taken while the notice is still up.
  ScreenshotRun shown = runForScreenshot(game, {.input = "wait key F5\n"});
  // The loops below read both pictures with the bounds of the first, so the widths must agree
  // before they start.
  ASSERT_EQ(shown.image.width, first.run.image.width);
  int differing = 0;
  for (int y = 0; y < shown.image.height; ++y)
    for (int x = 0; x < shown.image.width; ++x)
      if (!(shown.image.at(x, y) == first.run.image.at(x, y))) {
        ++differing;
        // The notice may cover the right half of the top 60 rows and nothing else. On a screen 640
        // wide that means x from 320 and y from 0 to 59.
        EXPECT_TRUE(x >= shown.image.width / 2 && y < 60) << "the notice reaches " << x << "," << y;
      }
  // Without this a run that drew no notice would pass, since the loop above would find nothing to
  // object to.
  EXPECT_GT(differing, 0) << "no notice shown";
  // The mouse moves turn no page. They keep the run going for 1500 and then another 100 after the
  // key, past the notice's second, so the picture shows whether the scene came through unchanged.
  ScreenshotRun gone = runForScreenshot(game, {.input = "wait key F5\n+1500 move 2 2\n+100 move 3 3\n"});
  expectSamePage(gone, first.run);
}

TEST(Resume, AfterAClosedWindowTheNextRunStartsAtThePageLeft) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(kPages));
  const Reference second = pageReached(game, 1);
  // Closing the window asks first, and the yes makes it an orderly end with status 0, the kind
  // that writes resume.dat.
  RunResult closed = runHeadless(game, {.input = clicks(1) + "wait close\n+0 answer yes\n"});
  ASSERT_EQ(closed.status, 0) << closed.standardError;
  ASSERT_TRUE(fs::exists(game.path() / "resume.dat"));
  // No input is given, so the run stops with status 4 at the page where the resume put it.
  ScreenshotRun resumed = runForScreenshot(game, {.extraArguments = {"--resume"}});
  ASSERT_EQ(resumed.result.status, 4) << resumed.result.standardError;
  expectSamePage(resumed, second.run);
  // Without --resume the game starts at its beginning as ever.
  RunResult fresh = runHeadless(game);
  // The script has one backslash at the end of the page and the run's text shows it doubled, hence
  // four in the C++ literal.
  EXPECT_EQ(lastLine(fresh.text), "一ページ目\\\\");
}

TEST(Resume, AfterAStopSignalTheNextRunGoesOnInTheLoopLeft) {
  GameFolder game, outputs;
  // The file "started" is created after the variable and the background are set and just before
  // the endless loop, so its presence tells that the state to be saved is complete. The script has
  // no page, so the resume has to work from a plain wait.
  game.writeScript("0.txt", gameScript("mov %0,5\nbg #208020,1\nfilecreate \"started\"\n*l\nwait 10\ngoto *l"));
  // The signal needs a process of its own, so the real program is run here. Its configuration
  // folder is pointed at a temporary one to keep the user's out of the test.
  BackgroundRun run(TORVANE_BINARY, {"--headless", game.path().string()},
                    {"XDG_CONFIG_HOME=" + outputs.path().string()});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // A signal sent before the file exists could stop the run before the loop, and the values
  // checked later would not be set yet.
  while (!fs::exists(game.path() / "started")) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run never started";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.signal(SIGTERM);
  RunResult stopped = run.finish(20);
  // 128 plus the signal number is the shell's convention for a process ended by a signal, 143 for
  // SIGTERM.
  ASSERT_EQ(stopped.status, 128 + SIGTERM) << stopped.standardError;
  ASSERT_TRUE(fs::exists(game.path() / "resume.dat"));
  // The marker is removed so that it can serve again: if the resumed run began at the top,
  // filecreate would bring it back.
  fs::remove(game.path() / "started");
  // The loop never ends by itself, so the time limit has to stop the run, and status 3 is what
  // that gives.
  ScreenshotRun resumed = runForScreenshot(game, {.extraArguments = {"--resume", "--time-limit", "3000"}});
  EXPECT_EQ(resumed.result.status, 3) << resumed.result.standardError;
  EXPECT_EQ(resumed.result.variables, "%0=5\n");
  EXPECT_FALSE(fs::exists(game.path() / "started")) << "the game started over instead of going on";
  // The bg command lies before the loop and is not run again, so this colour must come from the
  // resume save.
  EXPECT_EQ(resumed.image.at(320, 400), rgbOf(0x208020));
}

TEST(Resume, AResumeSaveOfAChangedScriptIsRefusedAsADamagedSave) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(kPages));
  ASSERT_EQ(runHeadless(game, {.input = clicks(1) + "wait close\n+0 answer yes\n"}).status, 0);
  // Every position of the save is still in the script; only a page's text changed.
  std::string changed = kPages;
  // The new text is as long as the old, so no line, statement or offset moves, and a check of
  // positions alone would accept the save. Replace counts bytes, hence the size of the string and
  // not its five characters.
  changed.replace(changed.find("二ページ目"), std::string("二ページ目").size(), "弐ページ目");
  game.writeScript("0.txt", gameScript(changed));
  RunResult refused = runHeadless(game, {.extraArguments = {"--resume"}});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(contains(refused.standardError, "エラー: セーブデータが壊れています。")) << refused.standardError;
}

TEST(Resume, OnlyOrderlyEndsWriteIt) {
  GameFolder game;
  // The click on the first page leads to a goto whose label does not exist, which ends the run
  // with a script error and status 1.
  game.writeScript("0.txt", gameScript(std::string("mov %0,1\n一ページ目\\\ngoto *nowhere\n") + kPages));
  // Input running out and a script error are no orderly end.
  EXPECT_EQ(runHeadless(game).status, 4);
  EXPECT_EQ(runHeadless(game, {.input = clicks(1)}).status, 1);
  // One check covers both runs above, and it also proves that the file found at the end comes from
  // the last run.
  EXPECT_FALSE(fs::exists(game.path() / "resume.dat"));
  // An end by the script is.
  game.writeScript("0.txt", gameScript("mov %0,1\n一ページ目\\\nend\n"));
  EXPECT_EQ(runHeadless(game, {.input = clicks(1)}).status, 0);
  EXPECT_TRUE(fs::exists(game.path() / "resume.dat"));
}

TEST(Resume, WithoutAResumeSaveTheGameStartsFromItsBeginning) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(kPages));
  // A missing resume save is reported on standard error but is no failure: the run goes on to the
  // first page and ends there with status 4 for want of input.
  RunResult result = runHeadless(game, {.extraArguments = {"--resume"}});
  EXPECT_EQ(result.status, 4);
  EXPECT_TRUE(contains(result.standardError, "no resume save")) << result.standardError;
  EXPECT_EQ(lastLine(result.text), "一ページ目\\\\");
}

TEST(Resume, TheMenuItemLoadsItAfterItsQuestion) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(kPages));
  const Reference third = pageReached(game, 2);
  ASSERT_EQ(runHeadless(game, {.input = clicks(2) + "wait close\n+0 answer yes\n"}).status, 0);
  // This run is started without --resume and stands on the first page when the menu item is
  // chosen, so the third page can only come from the resume save.
  ScreenshotRun resumed = runForScreenshot(game, {.input = "wait menu 40106\n+0 answer yes\n"});
  expectSamePage(resumed, third.run);
}

}  // namespace
}  // namespace torvane::testing
