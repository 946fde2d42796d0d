// Message boxes answered from the headless input, and the input dialog's checks through typed
// text; the Cancel rules and the stopped timer in process.

#include "base/cp932.h"
#include "base/sjis_text.h"
#include "support/in_process.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

namespace torvane::testing {
namespace {

// Tests message boxes and input dialogs in two ways. Table cases feed typed text and answers to a
// headless run and compare the variable dump and the boxes reported on stderr. Cases that need
// Cancel, the dialog's sizes or the engine timer use ScriptedDialogs instead, a platform that
// answers from a list and records the requests it gets. Its answers must be filled in before the
// script plays, one for each time a dialog opens, including every reopening after a rejected
// answer. The last tests call the answer check and the truncation directly.
struct DialogCase {
  const char* name;
  const char* body;
  const char* input;
  const char* expectedDump;
  // The boxes and dialogs the run reports on stderr, in order, one a line.
  const char* expectedReports;
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of raw
// bytes.
void PrintTo(const DialogCase& test, std::ostream* out) { *out << test.name; }

std::string reports(const std::string& standardError) {
  std::istringstream lines(standardError);
  std::string line, out;
  // Searching backwards from position 0 can match only at the start of the line, so a marker in
  // the middle of other output is not picked up.
  while (std::getline(lines, line))
    if (line.rfind("[message box]", 0) == 0 || line.rfind("[input dialog]", 0) == 0) out += line + "\n";
  return out;
}

class Dialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(Dialog, AnswersAndReports) {
  const DialogCase& test = GetParam();
  GameFolder game;
  game.writeScript("0.txt", gameScript(test.body));
  RunOptions options;
  options.input = test.input;
  RunResult result = runHeadless(game, options);
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, test.expectedDump);
  // Comparing the reports as one string checks the order and number of the boxes as well as their
  // text.
  EXPECT_EQ(reports(result.standardError), test.expectedReports);
}

// In text_checks the limit is 4 bytes: あいう has 6 and is too long, aあ fits with 3 but is not all
// full-width, and あい passes with exactly 4. In numeric_checks 12a and 1-2 are refused and the same
// dialog opens again, so -42 still lands in %1. Nothing typed and a lone minus are both accepted
// as 0, which is why %2 and %3 are missing from the dump. A box without a scripted answer gets ok,
// as the second okcancelbox shows.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Dialog,
    ::testing::Values(
        DialogCase{"mesbox_shows_text_and_title", "mesbox \"本文\",\"題名\"", "", "",
                   "[message box] 題名: 本文 -> ok\n"},
        DialogCase{"yesnobox_answers", "yesnobox %1,\"続けますか\",\"確認\"\nyesnobox %2,\"本当に\",\"確認\"",
                   "wait answer no\nwait answer yes\n", "%2=1\n",
                   "[message box] 確認: 続けますか -> no\n[message box] 確認: 本当に -> yes\n"},
        DialogCase{"okcancelbox_answers", "okcancelbox %1,\"a\",\"t\"\nokcancelbox %2,\"b\",\"t\"",
                   "wait answer cancel\n", "%2=1\n", "[message box] t: a -> cancel\n[message box] t: b -> ok\n"},
        DialogCase{"testfunc_shows_the_cd_drive", "testfunc", "", "", "[message box] testfunc::  -> ok\n"},
        DialogCase{"inputstr_takes_the_typed_text", "inputstr $1,\"名前は？\",10,0", "wait type 太郎\n", "$1=太郎\n",
                   "[input dialog] 文字列入力: 名前は？ -> 太郎\n"},
        DialogCase{"input_offers_a_default", "input $1,\"名前\",\"花子\",10,0", "wait type 桜\n", "$1=桜\n",
                   "[input dialog] 文字列入力: 名前 -> 桜\n"},
        DialogCase{"text_checks_keep_the_dialog_open", "inputstr $1,\"名前\",4,1",
                   "wait type\nwait type あいう\nwait type aあ\nwait type あい\n", "$1=あい\n",
                   "[input dialog] 文字列入力: 名前 -> \n"
                   "[message box] 文字列入力: 文字列を入力してください。 -> ok\n"
                   "[input dialog] 文字列入力: 名前 -> あいう\n"
                   "[message box] 文字列入力: 文字列が長すぎます。 -> ok\n"
                   "[input dialog] 文字列入力: 名前 -> aあ\n"
                   "[message box] 文字列入力: 全て全角文字で入力してください。 -> ok\n"
                   "[input dialog] 文字列入力: 名前 -> あい\n"},
        DialogCase{"half_width_text_without_the_full_width_flag", "inputstr $1,\"p\",4,0", "wait type ab1\n",
                   "$1=ab1\n", "[input dialog] 文字列入力: p -> ab1\n"},
        DialogCase{"numeric_checks", "inputnum %1,\"数は？\"\ninputnum %2,\"数は？\"\ninputnum %3,\"数は？\"",
                   "wait type 12a\nwait type 1-2\nwait type -42\nwait type\nwait type -\n", "%1=-42\n",
                   "[input dialog] 数値入力: 数は？ -> 12a\n"
                   "[message box] 数値入力: 数値を入力してください。 -> ok\n"
                   "[input dialog] 数値入力: 数は？ -> 1-2\n"
                   "[message box] 数値入力: 数値を入力してください。 -> ok\n"
                   "[input dialog] 数値入力: 数は？ -> -42\n"
                   "[input dialog] 数値入力: 数は？ -> \n"
                   "[input dialog] 数値入力: 数は？ -> -\n"},
        DialogCase{"numeric_input_with_dialog_sizes", "inputnum %1,\"p\",200,100,150,20", "wait type 5000\n",
                   "%1=5000\n", "[input dialog] 数値入力: p -> 5000\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputDialog, AnswerIsCutTo255Bytes) {
  GameFolder game;
  // The script allows 300 bytes, so the length check passes and the cut to 255 is a separate
  // limit; len confirms that the stored string is really shorter.
  game.writeScript("0.txt", gameScript("inputstr $1,\"p\",300,0\nlen %1,$1"));
  RunOptions options;
  options.input = "wait type " + std::string(300, '7') + "\n";
  RunResult result = runHeadless(game, options);
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=255\n$1=" + std::string(255, '7') + "\n");
}

// Message boxes fall back to ok without input, but a text dialog has no such fallback and ends the
// run with its own exit status.
TEST(InputDialog, WithoutTypedTextTheRunEndsAsInputExhausted) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("inputstr $1,\"p\",10,0"));
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 4) << result.standardError;
}

// A headless platform whose dialogs and boxes answer from lists, and which notes whether the
// engine timer ran while a box was up.
class ScriptedDialogs : public platform::HeadlessPlatform {
 public:
  ScriptedDialogs() : HeadlessPlatform({}, platform::TimeLimit()) {}

  platform::TextEntryResult textEntry(const platform::TextEntryRequest& request) override {
    requests.push_back(request);
    platform::TextEntryResult result = results.front();
    results.pop_front();
    return result;
  }
  platform::MessageBoxAnswer messageBox(std::string_view text, std::string_view title, platform::MessageBoxButtons,
                                        platform::MessageBoxIcon icon) override {
    boxes.push_back(std::string(title) + ": " + std::string(text));
    errorIcons += icon == platform::MessageBoxIcon::Error;
    timerRanDuringABox = timerRanDuringABox || (engine && engine->loop.engineTimer.running);
    return platform::MessageBoxAnswer::Ok;
  }

  std::deque<platform::TextEntryResult> results;
  std::vector<platform::TextEntryRequest> requests;
  std::vector<std::string> boxes;
  int errorIcons = 0;
  bool timerRanDuringABox = false;
  Engine* engine = nullptr;
};

struct DialogRun {
  InProcessRun run;
  ScriptedDialogs* dialogs;
};

// The order matters: answers are stored first, then the engine is prepared with the platform, then
// the platform learns of the engine, and only then does the script play.
DialogRun runWithDialogs(const std::string& body, std::deque<platform::TextEntryResult> results) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(body));
  auto platform = std::make_unique<ScriptedDialogs>();
  // Kept because the unique_ptr is moved away below; the tests read the recorded boxes and
  // requests through this pointer.
  ScriptedDialogs* dialogs = platform.get();
  dialogs->results = std::move(results);
  DialogRun result{prepareInProcess(game, std::move(platform)), dialogs};
  dialogs->engine = result.run.engine.get();
  playInProcess(result.run);
  return result;
}

using platform::TextEntryButton;

// With no default to fall back on, Cancel cannot close the dialog. It opens a second time and
// takes the Ok answer.
TEST(InputDialog, CancelWithAnEmptyDefaultDoesNothing) {
  DialogRun result = runWithDialogs("inputstr $1,\"p\",10,0",
                                    {{TextEntryButton::Cancel, "途中"}, {TextEntryButton::Ok, "決定"}});
  ASSERT_FALSE(result.run.error);
  EXPECT_EQ(result.run.str(1), "決定");
  ASSERT_EQ(result.dialogs->requests.size(), 2u);
  // The dialog that stays open still holds what was typed.
  EXPECT_EQ(result.dialogs->requests[1].textUtf8, "途中");
}

// The default is 16 bytes long against a limit of 2, yet Cancel returns it whole and no complaint
// is shown. The typed x is dropped.
TEST(InputDialog, CancelGivesTheDefaultUnchecked) {
  DialogRun result = runWithDialogs("input $1,\"p\",\"長い既定の文字列\",2,0", {{TextEntryButton::Cancel, "x"}});
  ASSERT_FALSE(result.run.error);
  EXPECT_EQ(result.run.str(1), "長い既定の文字列");
  EXPECT_TRUE(result.dialogs->boxes.empty());
  EXPECT_EQ(result.dialogs->requests.at(0).textUtf8, "長い既定の文字列");
}

TEST(InputDialog, OpensWithPromptSizesAndCaption) {
  // The four numbers are dialog width and height, then edit width and height. The second command
  // gives none, so its request carries no size.
  DialogRun result = runWithDialogs("inputnum %1,\"数\",200,100,150,20\ninputstr $1,\"文\",10,0",
                                    {{TextEntryButton::Ok, "7"}, {TextEntryButton::Ok, "a"}});
  ASSERT_FALSE(result.run.error);
  ASSERT_EQ(result.dialogs->requests.size(), 2u);
  const platform::TextEntryRequest& numeric = result.dialogs->requests[0];
  EXPECT_EQ(numeric.captionUtf8, "数値入力");
  EXPECT_EQ(numeric.promptUtf8, "数");
  ASSERT_TRUE(numeric.size);
  EXPECT_EQ(numeric.size->dialogWidth, 200);
  EXPECT_EQ(numeric.size->dialogHeight, 100);
  EXPECT_EQ(numeric.size->editWidth, 150);
  EXPECT_EQ(numeric.size->editHeight, 20);
  EXPECT_FALSE(result.dialogs->requests[1].size);
  // The answer is also left in the prompt setting.
  EXPECT_EQ(base::sjisToUtf8(result.run.engine->inputDialog.inputPrompt), "a");
}

// Each command refuses its first answer and takes the second: x then 3, and abc, one byte over the
// limit of 2, then ab. Of the two complaints just the numeric one carries the error icon.
TEST(InputDialog, NumericRejectionShowsAnErrorBox) {
  DialogRun result = runWithDialogs("inputnum %1,\"p\"\ninputstr $1,\"p\",2,0",
                                    {{TextEntryButton::Ok, "x"}, {TextEntryButton::Ok, "3"},
                                     {TextEntryButton::Ok, "abc"}, {TextEntryButton::Ok, "ab"}});
  ASSERT_FALSE(result.run.error);
  EXPECT_EQ(result.run.engine->variables.getNum(1), 3);
  EXPECT_EQ(result.dialogs->boxes,
            (std::vector<std::string>{"数値入力: 数値を入力してください。", "文字列入力: 文字列が長すぎます。"}));
  EXPECT_EQ(result.dialogs->errorIcons, 1);
}

TEST(MessageBoxes, StopTheEngineTimerWhileShown) {
  DialogRun result =
      runWithDialogs("mesbox \"a\",\"b\"\nyesnobox %1,\"c\",\"d\"\nokcancelbox %2,\"e\",\"f\"\ntestfunc", {});
  ASSERT_FALSE(result.run.error);
  EXPECT_EQ(result.dialogs->boxes.size(), 4u);
  EXPECT_FALSE(result.dialogs->timerRanDuringABox);
  EXPECT_TRUE(result.run.engine->loop.engineTimer.running);
}

TEST(InputAnswerCheck, FullWidthIsJudgedAtEverySecondByte) {
  script::InputDialogSettings settings;
  settings.inputMaxLength = 10;
  settings.inputFullWidth = true;
  // A false result means the answer is accepted; a true one means there is something to complain
  // about.
  EXPECT_FALSE(script::checkInputAnswer(settings, base::sjis("全角")));
  EXPECT_TRUE(script::checkInputAnswer(settings, base::sjis("ｱ全")));  // half-width katakana is one byte
  // 全 takes bytes 0 and 1, so the next byte looked at is the a at 2, which is not full-width.
  EXPECT_TRUE(script::checkInputAnswer(settings, base::sjis("全a")));
  settings.inputMaxLength = 3;
  EXPECT_TRUE(script::checkInputAnswer(settings, base::sjis("全角")));  // 4 bytes
}

TEST(TruncateSjis, NeverCutsAPair) {
  // The text is 5 bytes long, with い at bytes 3 and 4. A limit of 4 would keep half of it, so the
  // result shrinks to 3 bytes.
  EXPECT_EQ(base::truncateSjis(base::sjis("aあい"), 4), base::sjis("aあ"));
  EXPECT_EQ(base::truncateSjis(base::sjis("aあい"), 5), base::sjis("aあい"));
  EXPECT_EQ(base::truncateSjis("abc", 0), "");
}

}  // namespace
}  // namespace torvane::testing
