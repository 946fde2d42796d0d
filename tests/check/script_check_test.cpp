/*
 * Writes small game folders, runs the script checker over them and pins its report and status.
 * Most tests go through checkFolder, which calls the checker in-process and gathers its output;
 * the last one starts the program itself to pin the command line. A report is a list of findings,
 * each with file, line and severity, closed by a line of counts. The table of planted faults
 * compares the first finding only, while most other tests compare the whole report, so an extra
 * finding fails them too.
 */
#include "check/script_check.h"

#include "script/loader.h"
#include "script/scramble_keys.h"
#include "support/archive_game.h"
#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace torvane::testing {
namespace {

// A script with a fault planted in it. Lines count from 1 and the *define label takes the first,
// so adding a line to a script shifts the number its expected finding must carry.
struct CheckCase {
  const char* name;
  const char* script;    // the whole 0.txt, UTF-8 (written as Shift-JIS)
  const char* expected;  // the one finding line
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of the raw bytes of its pointers.
void PrintTo(const CheckCase& test, std::ostream* out) { *out << test.name; }

// What one check gives back: the status, 1 as soon as there is an error and 0 when there are at
// most warnings, and the full report text.
struct CheckRun {
  int status;
  std::string report;
};

CheckRun checkFolder(const std::filesystem::path& folder) {
  std::ostringstream report;
  int status = check::checkGame(folder, report);
  return {status, report.str()};
}

// Without a newline find gives npos, and substr then returns the whole text, so an empty report
// yields an empty string.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class PlantedFault : public ::testing::TestWithParam<CheckCase> {};

// Only the first line is compared because the counts follow it and one fault may lead to further
// findings. The full report is printed on failure.
TEST_P(PlantedFault, IsReportedAtItsLine) {
  GameFolder game;
  game.writeScript("0.txt", GetParam().script);
  CheckRun run = checkFolder(game.path());
  EXPECT_EQ(firstLine(run.report), GetParam().expected) << run.report;
  // The expected status is derived from the severity in the expected line, so a case cannot state
  // the two inconsistently. A warning alone leaves the status at 0.
  const bool error = std::string(GetParam().expected).find(": error: ") != std::string::npos;
  EXPECT_EQ(run.status, error ? 1 : 0) << run.report;
}

INSTANTIATE_TEST_SUITE_P(
    Check, PlantedFault,
    ::testing::Values(
        CheckCase{"unknown_command", "*define\ngame\n*start\nmov %0,1\nprnt 1\nend\n",
                  "0.txt:5: error: unknown command prnt"},
        CheckCase{"unknown_command_after_a_colon", "*define\ngame\n*start\nmov %0,1:bogus\nend\n",
                  "0.txt:4: error: unknown command bogus"},
        CheckCase{"unknown_command_after_a_condition", "*define\ngame\n*start\nif %0 == 0 gotox *start\nend\n",
                  "0.txt:4: error: unknown command gotox"},
        CheckCase{"forced_built_in_that_does_not_exist", "*define\ndefsub foo\ngame\n*start\n_foo\nend\n*foo\nreturn\n",
                  "0.txt:5: error: unknown command _foo"},
        CheckCase{"defsub_without_its_label", "*define\ndefsub helper\ngame\n*start\nhelper\nend\n",
                  "0.txt:2: error: defsub helper has no label *helper"},
        CheckCase{"goto_to_a_missing_label", "*define\ngame\n*start\nmov %0,1\ngoto *nowhere\n",
                  "0.txt:5: error: label *nowhere does not exist"},
        CheckCase{"gosub_in_a_condition_to_a_missing_label",
                  "*define\ngame\n*start\nif %0 == 1 && $1 != \"a\" gosub *sub\nend\n",
                  "0.txt:4: error: label *sub does not exist"},
        CheckCase{"select_choice_to_a_missing_label", "*define\ngame\n*start\nselect \"はい\",*yes,\"いいえ\",*no\n*yes\nend\n",
                  "0.txt:4: error: label *no does not exist"},
        CheckCase{"computed_choice_to_a_missing_label", "*define\ngame\n*start\nselect $1,*gone,\"いいえ\",*start\n",
                  "0.txt:4: warning: label *gone does not exist"},
        CheckCase{"lchk_of_a_missing_label", "*define\ngame\n*start\nif lchk *never mov %0,1\nend\n",
                  "0.txt:4: warning: label *never does not exist"},
        CheckCase{"label_defined_twice", "*define\ngame\n*start\n*start\nend\n",
                  "0.txt:4: error: label *start is defined twice"},
        CheckCase{"no_start_label", "*define\ngame\n", "0.txt:1: error: the script has no *start label"},
        CheckCase{"definition_command_after_game", "*define\ngame\n*start\nnumalias count,1\nend\n",
                  "0.txt:4: error: numalias is allowed only in the *define block, before game"},
        CheckCase{"forced_definition_command_after_game", "*define\ndefsub dim\ngame\n*start\ndim ?1[2]\n_dim ?1[2]\nend\n*dim\nreturn\n",
                  "0.txt:6: error: dim is allowed only in the *define block, before game"},
        CheckCase{"display_text_in_the_define_block", "*define\nこんにちは\ngame\n*start\nend\n",
                  "0.txt:2: error: text to display in the *define block"},
        CheckCase{"string_not_closed", "*define\ngame\n*start\nmov $0,\"abc\nend\n",
                  "0.txt:4: error: string not closed on its line"},
        CheckCase{"number_of_nineteen_digits", "*define\ngame\n*start\nmov %0,1234567890123456789\nend\n",
                  "0.txt:4: error: number of more than 18 digits"},
        CheckCase{"jumpf_without_a_tilde", "*define\ngame\n*start\njumpf\nend\n",
                  "0.txt:4: error: jumpf finds no ~ after it"},
        CheckCase{"for_without_next", "*define\ngame\n*start\nfor %1=1 to 3\n*other\nnext\nend\n",
                  "0.txt:4: warning: for without a next in the same label block"},
        CheckCase{"sprite_of_a_missing_file", "*define\ngame\n*start\nlsp 1,\":a;pict\\missing.bmp\",0,0\nend\n",
                  "0.txt:4: warning: file pict\\missing.bmp does not exist"},
        CheckCase{"sound_of_a_missing_file", "*define\ngame\n*start\ndwave 0,\"voice.wav\"\nend\n",
                  "0.txt:4: warning: file voice.wav does not exist"},
        CheckCase{"movie_of_a_missing_file", "*define\ngame\n*start\nmpegplay2 %0,\"op.mpg\",1\nend\n",
                  "0.txt:4: warning: file op.mpg does not exist"},
        CheckCase{"plug_in_of_a_missing_library", "*define\ngame\n*start\nexec_dll \"Tool.DLL/a/b\"\nend\n",
                  "0.txt:4: warning: file Tool.so does not exist"},
        CheckCase{"csel_without_saveon_before_the_story",
                  "*define\ngame\n*start\ncsel \"はじめる\",*story\n*customsel\ncselgoto 0\n*story\n"
                  "setwindow 8,8,20,4,20,20,0,4,0,1,1,#000000,0,0,639,479\nこんにちは\nend\n",
                  "0.txt:4: warning: csel switches save points off and no saveon follows before the text at 0.txt:9"},
        CheckCase{"saveoff_then_text_after_a_jump", "*define\ngame\n*start\nsaveoff\nif %0==1 goto *later\nend\n*later\nテキスト\n",
                  "0.txt:4: warning: saveoff switches save points off and no saveon follows before the text at 0.txt:8"},
        CheckCase{"saveoff_then_text_of_a_user_command",
                  "*define\ndefsub say\ngame\n*start\nsaveoff\nsay\nsaveon\nend\n*say\n「せりふ」\nreturn\n",
                  "0.txt:5: warning: saveoff switches save points off and no saveon follows before the text at 0.txt:10"},
        CheckCase{"condition_that_cannot_be_read", "*define\ngame\n*start\nif %0 == (1 goto *start\nend\n",
                  "0.txt:4: warning: the condition of if could not be read"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the save point cases in the table. In turn: saveon comes before the text; the
// csel branch that shows text starts with saveon and the other shows none; the jump is computed;
// reset stands between saveoff and the text.
TEST(Check, SavePointsOnAgainBeforeAnyTextAreNoFinding) {
  const char* const scripts[] = {
      "*define\ngame\n*start\nsaveoff\nmov %0,1\nsaveon\nこんにちは\nend\n",
      "*define\ngame\n*start\ncsel \"a\",*story,\"b\",*other\n*customsel\nbtnwait %0\ncselgoto %0\n"
      "*story\nsaveon\nこんにちは\nend\n*other\nend\n",
      // Where a computed jump goes is not known: nothing is claimed.
      "*define\ngame\n*start\nsaveoff\ngoto $1\n*next\nこんにちは\nend\n",
      "*define\ngame\n*start\nsaveoff\nreset\nこんにちは\nend\n",
  };
  for (const char* script : scripts) {
    GameFolder game;
    game.writeScript("0.txt", script);
    CheckRun run = checkFolder(game.path());
    // A run without findings still writes the line of counts, so the report is not empty.
    EXPECT_EQ(run.report, "0 errors, 0 warnings\n") << script;
  }
}

TEST(Check, DefinitionCommandsInSubroutinesOfTheDefineBlockAreAllowed) {
  GameFolder game;
  game.writeScript("0.txt", "*define\ngosub *setup\ndefsub greet\ngame\n*start\ngreet\nend\n"
                            "*setup\nnumalias count,1\nreturn\n*greet\nreturn\n");
  CheckRun run = checkFolder(game.path());
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_EQ(run.report, "0 errors, 0 warnings\n");
}

// Names match in any case (pict.BMP finds Pict.bmp) and a .dll name is looked up as .so. Empty
// files are enough for the movie and the library, since only existence matters. The text sprite,
// the colour, the computed $1, "*0" and "movie stop" name no file and must raise no finding.
TEST(Check, ResourcesAreFoundInTheFolder) {
  GameFolder game;
  game.writeBytes("Pict.bmp", "BM");
  game.writeBytes("Intro.mpg", "");
  game.writeBytes("layer.so", "");
  game.writeScript("0.txt", "*define\nsetlayer 0,100,\"layer.dll/x\"\ngame\n*start\nbg \"pict.BMP\",1\n"
                            "lsp 1,\":s/20,20,0;#ffffff文字\",0,0\nbg #000000,1\nlsp 2,$1,0,0\nlsp 3,\"*0\",0,0\n"
                            "mpegplay \"intro.mpg\",1\nmovie stop\nend\n");
  EXPECT_EQ(checkFolder(game.path()).report, "0 errors, 0 warnings\n");
}

// Libraries are only loaded from the game folder, the rest also from the archive set.
TEST(Check, ResourcesAreLookedUpInTheArchiveSetItsFoldersName) {
  struct Case {
    // Lines put between *define and game; empty for none.
    const char* define;
    const char* archive;  // where arc.tva is written
    const char* expected;
  };
  const Case cases[] = {
      {"tva", "arc.tva", "0 errors, 0 warnings\n"},
      {"tva\ntvadir \"data\\\"", "data/arc.tva", "0 errors, 0 warnings\n"},
      {"tva\ntvadir \"data\"", "arc.tva", "0.txt:6: warning: file packed.bmp does not exist\n0 errors, 1 warning\n"},
      {"tva\naddtvadir \"more\"", "more/arc.tva", "0 errors, 0 warnings\n"},
      {"", "arc.tva", "0.txt:4: warning: file packed.bmp does not exist\n0 errors, 1 warning\n"},
      // Where the folder is computed or an unpacker may hold anything, names are not checked.
      {"tva\ntvadir $1", "none.tva", "0 errors, 0 warnings\n"},
      {"arc \"other.arc|unpack.dll\"", "none.tva", "0 errors, 0 warnings\n"},
  };
  for (const Case& test : cases) {
    ArchiveGame game;
    game.writeArchive(test.archive, {storedEntry("packed.bmp", "BM")});
    const std::string define = *test.define ? std::string(test.define) + "\n" : "";
    game.game.writeScript("0.txt", "*define\n" + define + "game\n*start\nbg \"packed.bmp\",1\nend\n");
    EXPECT_EQ(checkFolder(game.game.path()).report, test.expected) << test.define;
  }
  // The archive does hold plugin.so, yet the library is reported, unlike packed.bmp in the first
  // case above.
  ArchiveGame game;
  game.writeArchive("arc.tva", {storedEntry("plugin.so", "")});
  game.game.writeScript("0.txt", "*define\ntva\ngame\n*start\nexec_dll \"plugin.dll/go\"\nend\n");
  EXPECT_EQ(checkFolder(game.game.path()).report, "0.txt:5: warning: file plugin.so does not exist\n0 errors, 1 warning\n");
}

TEST(Check, LabelsBeyondTheTableAreReportedOnce) {
  GameFolder game;
  std::string script = "*define\ngame\n*start\nend\n";
  for (int label = 0; label < 10000; ++label) script += "*l" + std::to_string(label) + "\n";
  game.writeScript("0.txt", script);
  EXPECT_EQ(checkFolder(game.path()).report, "0.txt:10003: error: more than 10000 labels\n1 error, 0 warnings\n");
}

TEST(Check, TextLinesLongerThanADisplayLineAreWarnedOf) {
  GameFolder game;
  std::string fits, cut;
  for (int i = 0; i < 249; ++i) fits += "あ";
  cut = fits + "い";
  game.writeScript("0.txt", "*define\ngame\n*start\n" + fits + "\n" + cut + "\nend\n");
  EXPECT_EQ(checkFolder(game.path()).report, "0.txt:5: warning: text line of more than 498 bytes is cut\n0 errors, 1 warning\n");
}

// A hundred thousand percent signs nest one variable reference in the next. The checker has to
// give up on such depth and go on, with the same warning as for an unclosed parenthesis, rather
// than exhaust the stack.
TEST(Check, ARunawayNestingIsAConditionNotRead) {
  GameFolder game;
  game.writeScript("0.txt", "*define\ngame\n*start\nif " + std::string(100000, '%') + "0 == 1 end\nend\n");
  EXPECT_EQ(checkFolder(game.path()).report, "0.txt:4: warning: the condition of if could not be read\n0 errors, 1 warning\n");
}

TEST(Check, BytesThatAreNotShiftJisOrNulAreReportedOnceALine) {
  GameFolder game;
  game.writeBytes("0.txt", std::string("*define\ngame\n*start\n\x82\x20\x82\x20\n\x82\xa0\0\0\nend\n", 34));
  CheckRun run = checkFolder(game.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.report,
            "0.txt:4: error: bytes that are not Shift-JIS (82 20)\n0.txt:5: error: NUL byte in the script\n"
            "2 errors, 0 warnings\n");
}

TEST(Check, PositionsNameTheFileOfAScriptInSeveralFiles) {
  GameFolder game;
  game.writeScript("0.txt", "*define\ngame\n");
  game.writeScript("01.txt", "*start\nmov %0,1\n");
  game.writeScript("2.txt", "\n\ngoto *lost\n");
  CheckRun run = checkFolder(game.path());
  EXPECT_EQ(run.report, "2.txt:3: error: label *lost does not exist\n1 error, 0 warnings\n");
}

TEST(Check, SingleFileScriptsAreCheckedUnscrambled) {
  GameFolder game;
  std::string text = "*define\ngame\n*start\nmystery\n";
  script::scrambleBytes(text, script::kDatScrambleKey);
  game.writeBytes("tscript.dat", text);
  CheckRun run = checkFolder(game.path());
  EXPECT_EQ(firstLine(run.report), "tscript.dat:4: error: unknown command mystery") << run.report;
}

// Warnings are tolerated here; only errors would fail the demo.
TEST(Check, TheDemoHasNoError) {
  CheckRun run = checkFolder(TORVANE_DEMO_FOLDER);
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_NE(run.report.find("0 errors"), std::string::npos) << run.report;
}

TEST(Check, TheCommandLineRunsTheCheckAndGivesItsStatus) {
  GameFolder game;
  game.writeScript("0.txt", "*define\ngame\n*start\nprnt 1\n");
  RunResult faulty = runTorvane({"--check", game.path().string()});
  EXPECT_EQ(faulty.status, 1);
  EXPECT_EQ(faulty.standardOutput, "0.txt:4: error: unknown command prnt\n1 error, 0 warnings\n");
  RunResult clean = runTorvane({"--check", TORVANE_DEMO_FOLDER});
  EXPECT_EQ(clean.status, 0) << clean.standardOutput;
  // A folder that does not exist gives 2, which keeps a check that could not run apart from one
  // that found errors.
  RunResult missing = runTorvane({"--check", (game.path() / "absent").string()});
  EXPECT_EQ(missing.status, 2);
}

}  // namespace
}  // namespace torvane::testing
