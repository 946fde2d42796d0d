// The statement loop: labels, separators, comments, display lines and command dispatch.

#include "script/executor.h"

#include "script/labels.h"
#include "support/in_process.h"
#include "support/script_cases.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// The texts of a case are its name, the define block, the game body and the expected outcome,
// which is either the variable dump or the error line.
class Statements : public ::testing::TestWithParam<ScriptCase> {};
TEST_P(Statements, Run) { expectOutcome(GetParam()); }

// In the defsub case the first pass runs the built-in inc and sets %201 to 1. After defsub the
// same line calls *inc: getparam puts the number 201 into %209, and mov %%209 then writes 50 to
// %201. In the last case %1 is 1 in the first round, so 12/(2-1) works, and 2 in the second, so
// the divisor is 0. A result kept from an earlier pass would break both. The numalias case runs
// one line in both blocks, and it must fail in the second.
INSTANTIATE_TEST_SUITE_P(
    Executor, Statements,
    ::testing::Values(
        ScriptCase{"separators_and_marks", "", "mov %0,1:mov %1,2 : ~mov %2,3", "%0=1\n%1=2\n%2=3\n"},
        ScriptCase{"comments_are_skipped", "", "; mov %0,1\nmov %1,1 ; mov %2,1", "%1=1\n"},
        ScriptCase{"label_line_runs_its_command", "", "*here mov %0,4", "%0=4\n"},
        ScriptCase{"label_line_with_comment", "", "*here ; note\nmov %0,1", "%0=1\n"},
        ScriptCase{"definition_command_in_the_game_is_unknown", "", "numalias late,1",
                   "構文エラー: 不正な命令\"numalias\"です。"},
        ScriptCase{"underscore_forces_the_built_in", "", "_mov %0,9", "%0=9\n"},
        ScriptCase{"command_names_ignore_case", "", "MOV %0,2", "%0=2\n"},
        ScriptCase{"unknown_command", "", "frobnicate 1", "構文エラー: 不正な命令\"frobnicate\"です。"},
        ScriptCase{"unknown_underscore_command", "", "_frobnicate", "構文エラー: 不正な命令\"frobnicate\"です。"},
        ScriptCase{"display_text_in_define", "あ", "", "定義ブロックエラー: *defineブロックには、表示文はおけません。"},
        ScriptCase{"digits_in_define_are_display_text", "12", "",
                   "定義ブロックエラー: *defineブロックには、表示文はおけません。"},
        ScriptCase{"duplicate_label", "", "*start2\n*START2", "エラー: ラベル*start2の多重定義です。"},
        // Statements run more than once: each run must see what holds at that time.
        ScriptCase{"a_statement_run_again_calls_a_later_defsub",
                   "*again\ninc %201\nif %202=1 goto *over\ndefsub inc\nmov %202,1\ngoto *again\n*over",
                   "goto *done\n*inc\ngetparam i%209\nmov %%209, 50\nreturn\n*done", "%201=50\n%202=1\n%209=201\n"},
        ScriptCase{"a_definition_command_run_again_in_the_game_is_unknown",
                   "goto *skip\n*shared\nnumalias x,1\nreturn\n*skip\ngosub *shared", "gosub *shared",
                   "構文エラー: 不正な命令\"numalias\"です。"},
        ScriptCase{"a_statement_run_again_reads_its_arguments_again", "",
                   "*round\nmov %1,%1+1\nmov %3,12/(2-%1)\ngoto *round", "０除算エラー: ０で除算しました。"}),
    CaseName());

// Cases whose script does not fit the *define / *start frame.
TEST(Executor, ErrorsOutsideTheUsualFrame) {
  struct Case {
    std::string script;
    std::string error;
  };
  // These lengths lie on both sides of the token limit: 254 letters are still read as a command
  // name and fail as unknown, while 255 are refused while reading.
  const std::string longest(254, 'a'), tooLong(255, 'a');
  const Case cases[] = {
      {"*define\ngame\n*start\nmov %0,1\n", "スクリプトエラー: ファイルの終端に達しました。"},
      {"*define\ngame\n", "ラベルエラー: ラベル*startは存在しません"},
      {"*define\ngame\n*start\n" + tooLong + "\nend\n", "命令エラー: 長すぎるトークンです:" + tooLong},
      {"*define\ngame\n*start\n" + longest + "\nend\n", "構文エラー: 不正な命令\"" + longest + "\"です。"},
  };
  for (const Case& test : cases) {
    // A fresh folder for each case keeps the script of one case from reaching the next.
    GameFolder game;
    game.writeScript("0.txt", test.script);
    RunResult result = runHeadless(game);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(errorLine(result.standardError), test.error);
  }
}

// The engine looks for *define and *start itself, so this covers its own lookups and not just
// jumps written in a script.
TEST(Executor, LabelsAreFoundInAnyCase) {
  GameFolder game;
  game.writeScript("0.txt", "*DEFINE\ngame\n*Start\nmov %0,1\nend\n");
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%0=1\n");
}

TEST(Executor, TwoLabelsOnOneLinePointAtEachOther) {
  GameFolder game;
  game.writeScript("0.txt", "*define\ngame\n*first *second\nmov %0,1\n");
  InProcessRun run = loadInProcess(game);
  const auto& labels = run.engine->script.labels;
  // Entry 0 is the *define label, so the two labels of the shared line are entries 1 and 2.
  ASSERT_EQ(labels.size(), 3u);
  const std::string& buffer = run.engine->script.buffer;
  EXPECT_EQ(labels[1].name, "first");
  // A label's offset points at what follows its name and the blanks after it. For the first label
  // that is the second label, so a jump to *first goes on through *second.
  EXPECT_EQ(buffer.substr(labels[1].offset, 7), "*second");
  EXPECT_EQ(labels[2].name, "second");
  EXPECT_EQ(buffer.substr(labels[2].offset, 3), "mov");
}

TEST(Executor, OnlyLineStartsMakeLabels) {
  GameFolder game;
  // The asterisks stand for a multiplication, a word in a comment, a word inside a text line and
  // an indented label. Blanks and tabs before the asterisk are the one thing allowed in front of a
  // label.
  game.writeScript("0.txt", "*define\nmov %0,2*3\n; *comment\ntext *no\n  \t*indented\n");
  InProcessRun run = loadInProcess(game);
  std::vector<std::string> names;
  for (const auto& label : run.engine->script.labels) names.push_back(label.name);
  EXPECT_EQ(names, (std::vector<std::string>{"define", "indented"}));
}

struct DisplayCase {
  const char* name;
  const char* define;
  const char* body;
  // The expected lines are without line breaks, which the test adds when it joins them.
  std::vector<std::string> lines;
};

void PrintTo(const DisplayCase& test, std::ostream* out) { *out << test.name; }

class DisplayLines : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayLines, AreBuiltFromTheScriptLine) {
  const DisplayCase& test = GetParam();
  GameFolder game;
  game.writeScript("0.txt", gameScript(test.body, test.define));
  // A click for the first wait, and one later for a second.
  RunResult result = runHeadless(game, {.input = "wait click 0 0\n+500 click 0 0\n"});
  // The run has to end normally first, since a run stuck in a wait or stopped by an error would
  // give text that says nothing about how lines are built.
  ASSERT_EQ(result.status, 0) << result.standardError;
  std::string expected;
  for (const std::string& line : test.lines) expected += line + "\n";
  EXPECT_EQ(result.text, expected);
}

// Values of variables are written in full-width digits, so -305 becomes －３０５, while digits typed
// in the text stay as they are. An inline control such as !w%1 keeps the variable's name. The text
// dump doubles a backslash, so the page wait at the end of a line appears as two. linepage appends
// a page wait, and linepage2 appends a click wait or a page wait depending on its number. With
// both set, the mark of linepage comes first.
INSTANTIATE_TEST_SUITE_P(
    Executor, DisplayLines,
    ::testing::Values(
        DisplayCase{"plain_text", "", "こんにちは、世界。", {"こんにちは、世界。"}},
        DisplayCase{"negative_number_in_full_width", "", "mov %1,-305\n値は%1です", {"値は－３０５です"}},
        DisplayCase{"zero_in_full_width", "", "%0", {"０"}},
        DisplayCase{"array_element", "dim ?1[2]", "mov ?1[1],42\n?1[1]個", {"４２個"}},
        DisplayCase{"string_variable", "", "mov $3,\"花子\"\n名前：$3さん", {"名前：花子さん"}},
        DisplayCase{"inline_control_keeps_its_variable", "", "!w%1あ", {"!w%1あ"}},
        DisplayCase{"waits_stay_in_one_line_without_textgosub", "", "一@二\\", {"一@二\\\\"}},
        DisplayCase{"digits_start_display_text", "", "123です", {"123です"}},
        DisplayCase{"lines_after_commands", "", "mov %0,1:あ", {"あ"}},
        DisplayCase{"linepage_adds_a_page_wait", "linepage", "あ", {"あ\\\\"}},
        DisplayCase{"linepage2_adds_a_click_wait_before_the_page_end", "linepage2 1", "あ", {"あ@"}},
        DisplayCase{"linepage2_at_the_page_end_adds_a_page_wait", "linepage2 16", "あ", {"あ\\\\"}},
        DisplayCase{"both_linepage_commands_hold_at_once", "linepage\nlinepage2 0", "あ", {"あ\\\\@"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Executor, LongDisplayLinesAreCutAtACharacterBoundary) {
  GameFolder game;
  std::string body = "1";
  for (int i = 0; i < 300; ++i) body += "あ";
  game.writeScript("0.txt", gameScript(body));
  InProcessRun run = runInProcess(game);
  ASSERT_EQ(run.status, base::ExitStatus::Normal);
  ASSERT_EQ(run.engine->text.displayedLines.size(), 1u);
  const std::string& line = run.engine->text.displayedLines[0];
  // Whole characters after the digit give lengths of 1 + 2n, so the longest line that fits is 497
  // bytes, the digit and 248 characters.
  EXPECT_LE(line.size(), 498u);
  EXPECT_EQ(line.size() % 2, 1u);  // '1' and whole two-byte characters
}

TEST(Executor, VoiceShortcutsPlayTheRestOfTheName) {
  GameFolder game;
  // versionstr is a definition command: in the game body it is the voice "ersionstr".
  game.writeScript("0.txt", gameScript("vhello\ndvbye\nmvsong\nversionstr"));
  // All four files hold half a second of wave data, also the one named .mp3, because the test
  // looks at the channels and file names and not at the decoded sound.
  for (const char* voice : {"voice/hello.wav", "voice/bye.wav", "voice/song.mp3", "voice/ersionstr.wav"})
    game.writeBytes(voice, wavOfMilliseconds(500));
  InProcessRun run = runInProcess(game);
  ASSERT_EQ(run.status, base::ExitStatus::Normal) << (run.error ? base::sjisToUtf8(run.error->message) : "");
  // The two starts are vhello and versionstr, and dvbye is counted on the voice channel below.
  EXPECT_EQ(channelView(*run.engine, sound::kWaveChannel).starts, 2);
  // The last voice played on the wave channel is the one remembered. The engine keeps the name
  // with a backslash, although the file was created with a forward slash.
  EXPECT_EQ(run.engine->sound.music.waveFile, "voice\\ersionstr.wav");
  EXPECT_TRUE(run.engine->sound.switches.stopWaveOnClick);
  EXPECT_EQ(channelView(*run.engine, sound::kVoiceChannel).starts, 1);
  EXPECT_EQ(run.engine->sound.music.mp3File, "voice\\song.mp3");
  EXPECT_TRUE(run.engine->sound.switches.mp3VoiceMode);
}

TEST(Executor, ResetRestartsAtStartWithFreshLocals) {
  GameFolder game;
  // The define block sets a global; the first pass through *start resets once through `reset`.
  game.writeScript("0.txt", "*define\ngame\n*start\nmov %0,%0+1\nmov %300,%300+1\nmov %1,%300\n"
                            "mov %2,3-%300\nmov %3,1/%2\nreset\n");
  RunResult result = runHeadless(game);
  // %300 counts the passes (global); %0 is cleared at every start, so it stays 1. The third pass
  // divides by zero and so ends the run with the state of that pass.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(errorLine(result.standardError), "０除算エラー: ０で除算しました。");
  // The passes give %2 the values 2, 1 and 0. The second pass set %3 to 1/1 = 1, so the missing %3
  // shows that reset cleared it. %2 is missing because it is 0 when the division fails.
  EXPECT_EQ(result.variables, "%0=1\n%1=3\n%300=3\n");
}

TEST(Executor, DefineresetReloadsTheScriptAndRunsDefineAgain) {
  GameFolder game;
  game.writeScript("0.txt", "*define\nmov %301,%301+1\nnumalias once,1\ngame\n*start\n"
                            "mov %302,3-%301\nmov %303,1/%302\ndefinereset\n");
  RunResult result = runHeadless(game);
  // The alias is defined again without a duplicate error; the third pass divides by zero.
  EXPECT_EQ(errorLine(result.standardError), "０除算エラー: ０で除算しました。");
  // %302 goes 2, 1, 0. The 1 in %303 comes from the second pass, 1/1, and is still there in the
  // third, so definereset keeps global variables while it reads the definitions again.
  EXPECT_EQ(result.variables, "%301=3\n%303=1\n");
}

}  // namespace
}  // namespace torvane::testing

namespace torvane::testing {
namespace {

TEST(Executor, DefineresetStartsTheDefinitionsAfresh) {
  GameFolder game;
  // Without a fresh start the unpacker list would overflow its 50 entries.
  game.writeScript("0.txt", "*define\narc \"a.arc|x.dll\"\ngame\n*start\nmov %300,%300+1\nif %300<55 definereset\nend\n");
  // The script is loaded 55 times: %300 survives definereset and grows by one in each pass, and at
  // 55 the condition fails and end is reached. The time limit leaves room for these loads.
  RunResult result = runHeadless(game, {.killAfterSeconds = 120});
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%300=55\n");
}

}  // namespace
}  // namespace torvane::testing
