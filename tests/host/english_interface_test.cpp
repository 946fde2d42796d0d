// A game that writes in another language than Japanese gets the engine's own words in English:
// the menu bar, the questions, the slot screen, and an English line under each error message.
// A game that names its own menu keeps its words, and a Japanese game keeps the Japanese ones.

#include "support/game_folder.h"
#include "support/in_process.h"
#include "platform/headless/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvane::testing {
namespace {

// Runs small UTF-8 scripts and compares the words the engine shows for them. Each 0.txt starts
// with the three bytes of the byte order mark, and the define section then decides the language:
// with `wordwrap` the standard words are expected in English, without it in Japanese, and words
// the script sets itself win over both. Captions and slot words are read from the platform and the
// engine after an in-process run; questions and error messages are searched for in the standard
// error of a headless one.
const std::string kMark = "\xEF\xBB\xBF";

// Reads the bar the platform was given, not the engine's own menu state, and leaves out the items
// inside the popups.
std::vector<std::string> topCaptions(const platform::HeadlessPlatform& platform) {
  std::vector<std::string> captions;
  for (const platform::MenuEntry& entry : platform.menuBar()) captions.push_back(entry.captionUtf8);
  return captions;
}

// The script is one line that stops at the click wait of `@`, so the input has to carry a click to
// get past it. The returned run still holds the engine and the platform, whose state the tests
// read afterwards.
InProcessRun playUtf8(GameFolder& game, const std::string& define, const std::string& input) {
  game.writeBytes("0.txt", kMark + gameScript("`Hello.@\n", define));
  auto platform = std::make_unique<platform::HeadlessPlatform>(platform::parseInputScript(input),
                                                               platform::TimeLimit(600000));
  return runInProcess(game, std::move(platform));
}

TEST(EnglishInterface, TheStandardMenuBarAndSlotScreenSpeakEnglish) {
  GameFolder game;
  InProcessRun run = playUtf8(game, "wordwrap", "wait click 1 1\n");
  EXPECT_EQ(topCaptions(*run.platform), (std::vector<std::string>{"Screen", "Font", "Display", "Text speed", "Volume",
                                                                   "Skip to the next choice", "Play", "CD-DA", "About", "Quit"}));
  // An item inside a popup is checked too, since topCaptions sees only the top level.
  EXPECT_EQ(run.platform->menuBar()[0].items[0].captionUtf8, "Full screen");
  EXPECT_EQ(run.engine->ui.menu.slotName, "Slot");
  EXPECT_EQ(run.engine->ui.menu.saveTitle, "< Save >");
}

TEST(EnglishInterface, AJapaneseGameAndAGameThatNamesItsOwnMenuKeepTheirWords) {
  GameFolder japanese;
  // This script carries the mark as well but no `wordwrap`: UTF-8 alone does not switch the words
  // to English.
  InProcessRun plain = playUtf8(japanese, "", "wait click 1 1\n");
  EXPECT_EQ(topCaptions(*plain.platform)[0], "画面");
  EXPECT_EQ(plain.engine->ui.menu.slotName, "しおり");

  GameFolder own;
  // Each insertion goes to the front of its level, so the entry inserted last is expected first.
  InProcessRun named = playUtf8(own, "wordwrap\nresetmenu\ninsertmenu \"終了\",end\ninsertmenu \"Plein écran\",full",
                                "wait click 1 1\n");
  EXPECT_EQ(topCaptions(*named.platform), (std::vector<std::string>{"Plein écran", "終了"}));

  GameFolder savename;
  // `savename` stands before `wordwrap`, so the change to English must not overwrite words that
  // are already set. Its third argument is the slot name.
  InProcessRun titled = playUtf8(savename, "savename \"Sauver\",\"Charger\",\"Partie\"\nwordwrap", "wait click 1 1\n");
  EXPECT_EQ(titled.engine->ui.menu.slotName, "Partie");
}

TEST(EnglishInterface, TheEnginesQuestionsAskInEnglish) {
  struct Question {
    const char* input;
    const char* asked;
  };
  // The first input has no answer line and the box still comes back with yes; the second declines,
  // then clicks to end the wait that goes on.
  for (const Question& question : {Question{"wait close\n", "[message box] Quit: Quit the game? -> yes"},
                                   Question{"wait menu 40028\n+0 answer no\nwait click 1 1\n",
                                            "[message box] Restart: Restart the game? -> no"}}) {
    GameFolder game;
    game.writeBytes("0.txt", kMark + gameScript("`Hello.@\n", "wordwrap"));
    RunOptions options;
    options.input = question.input;
    RunResult result = runHeadless(game, options);
    EXPECT_NE(result.standardError.find(question.asked), std::string::npos) << result.standardError;
  }
}

TEST(EnglishInterface, AnErrorKeepsItsJapaneseMessageAndGainsAnEnglishLine) {
  GameFolder english, japanese;
  english.writeBytes("0.txt", kMark + gameScript("nosuchthing\n", "wordwrap"));
  japanese.writeBytes("0.txt", kMark + gameScript("nosuchthing\n"));
  RunResult withEnglish = runHeadless(english);
  // The English line must follow the Japanese one directly, so both are matched as one string.
  EXPECT_NE(withEnglish.standardError.find("構文エラー: 不正な命令\"nosuchthing\"です。\nUnknown command \"nosuchthing\".\n"),
            std::string::npos)
      << withEnglish.standardError;
  RunResult plain = runHeadless(japanese);
  // The match runs on into the "0.txt" of the next line, which proves that no English line stands
  // between.
  EXPECT_NE(plain.standardError.find("構文エラー: 不正な命令\"nosuchthing\"です。\n0.txt"), std::string::npos)
      << plain.standardError;
}

}  // namespace
}  // namespace torvane::testing
