// Numbers read again at the same offset: a statement run many times must see the values, the
// variables and the arrays of each run, and report its errors as the first reading would.

#include "support/in_process.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

class ReadAgain : public ::testing::TestWithParam<ScriptCase> {};
TEST_P(ReadAgain, SeesEachRunsValues) { expectOutcome(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    KeptNumbers, ReadAgain,
    ::testing::Values(
        ScriptCase{"expression_under_changing_values", "", "*l\nadd %2,%1*3+1\ninc %1\nif %1<5 goto *l",
                   "%1=5\n%2=35\n"},
        ScriptCase{"indirect_variable_follows_its_pointer", "",
                   "mov %10,100:mov %11,20:mov %12,3:mov %1,10\n*l\nadd %0,%%1\ninc %1\nif %1<13 goto *l",
                   "%0=123\n%1=13\n%10=100\n%11=20\n%12=3\n"},
        ScriptCase{"indirect_destination_follows_its_pointer", "", "mov %1,10\n*l\nadd %%1,5\ninc %1\nif %1<12 goto *l",
                   "%1=12\n%10=5\n%11=5\n"},
        ScriptCase{"array_term_reads_the_current_element", "dim ?1[3]",
                   "mov ?1[0],5:mov ?1[1],6:mov ?1[2],7:mov ?1[3],8\n*l\nadd %0,?1[%1]\ninc %1\nif %1<4 goto *l",
                   "%0=26\n%1=4\n?1[0]=5\n?1[1]=6\n?1[2]=7\n?1[3]=8\n"},
        ScriptCase{"array_element_names_the_variable", "dim ?1[1]",
                   "mov ?1[0],20:mov ?1[1],21:mov %20,4:mov %21,9\n*l\nadd %0,%?1[%1]*2\ninc %1\nif %1<2 goto *l",
                   "%0=26\n%1=2\n%20=4\n%21=9\n?1[0]=20\n?1[1]=21\n"},
        ScriptCase{"element_written_between_reads", "dim ?1[0]", "*l\nmov ?1[0],?1[0]+1\nadd %0,?1[0]\nif ?1[0]<3 goto *l",
                   "%0=6\n?1[0]=3\n"},
        ScriptCase{"alias_after_percent", "numalias ten,10", "*l\nadd %ten,ten\ninc %1\nif %1<3 goto *l",
                   "%1=3\n%10=30\n"},
        ScriptCase{"string_variable_numbered_by_a_variable", "",
                   "mov $5,\"a\":mov $6,\"b\":mov %1,5\n*l\nadd $0,$%1\ninc %1\nif %1<7 goto *l", "%1=7\n$0=ab\n$5=a\n$6=b\n"},
        // Errors that arise only on a later run of a statement whose reading was kept.
        ScriptCase{"subscript_beyond_the_array_on_a_later_run", "dim ?1[2]", "*l\nadd %0,?1[%1]\ninc %1\ngoto *l",
                   "エラー: 配列の添字が宣言された範囲を超えています（第1次元 最大値2 指定値3）"},
        ScriptCase{"negative_subscript_on_a_later_run", "dim ?1[2]", "mov %1,1\n*l\nadd %0,?1[%1]\ndec %1\ngoto *l",
                   "エラー: 配列の添字が負の値です（第1次元 指定値-1）"},
        ScriptCase{"indirect_variable_beyond_the_store_on_a_later_run", "",
                   "mov %2,4094\n*l\nadd %0,%%2\ninc %2\ngoto *l",
                   "エラー: 変数番号が範囲を超えています（指定値4096、範囲0～4095）"},
        ScriptCase{"remainder_by_zero_on_a_later_run", "", "mov %1,3\n*l\ndec %1\nmov %0,7 mod %1\ngoto *l",
                   "０除算エラー: ０で剰余演算しました。"},
        ScriptCase{"smallest_value_divided_by_minus_one_on_a_later_run", "",
                   "mov %1,3:mov %2,-2147483647-1\n*l\ndec %1\nmov %0,%2/(0-%1)\ngoto *l",
                   "０除算エラー: ０で除算しました。"}),
    CaseName());

// The report shows the script up to where the reading stopped: a kept reading that fails must
// stop where the first reading of the text stops.
TEST(KeptNumbers, AnErrorOnALaterRunIsReportedWhereTheFirstRunWouldReportIt) {
  for (const char* start : {"2", "0"}) {
    GameFolder game;
    game.writeScript("0.txt", gameScript(std::string("mov %1,") + start + "\n*l\nmov %3,12/(2-%1) : mov %4,1\ninc %1\ngoto *l"));
    RunResult result = runHeadless(game);
    EXPECT_EQ(errorLine(result.standardError), "０除算エラー: ０で除算しました。") << start;
    const std::string report = result.standardError.substr(result.standardError.find('\n') + 1);
    EXPECT_EQ(report, std::string("0.txt line:6\n\n|mov %1,") + start + "\n|*l\n>mov %3,12/(2-%1) \n")
        << start;
  }
}

// Every engine initialisation defines the aliases again, here with another value each time.
TEST(KeptNumbers, AReloadedScriptReadsItsAliasesAfresh) {
  GameFolder game;
  game.writeScript("0.txt", "*define\nmov %301,%301+1\nnumalias step,%301*10\ngame\n*start\n"
                            "add %302,step\nif %301<3 definereset\nend\n");
  RunResult result = runHeadless(game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%301=3\n%302=60\n");
}

// A loaded game replaces the variables and the array elements that kept readings look up.
TEST(KeptNumbers, ALoadedGameIsReadWithItsOwnValues) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("mov ?0[0],3 : mov %0,10\nページ\nadd %201,%0+?0[0]\nmov %0,20 : mov ?0[0],7\n"
                                       "add %202,1\nif %202==1 savegame 1\nif %202==1 loadgame 1",
                                       "dim ?0[0]"));
  RunResult result = runHeadless(game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%0=20\n%201=26\n%202=2\n?0[0]=7\n");
}

// Display text expands its variables anew on every run of the line.
TEST(KeptNumbers, DisplayTextShowsEachRunsValue) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("mov %5,7:mov %6,8:mov %1,5\n*l\n%1:%%1\ninc %1\nif %1<7 goto *l"));
  InProcessRun run = runInProcess(game);
  ASSERT_EQ(run.status, base::ExitStatus::Normal);
  EXPECT_EQ(run.displayedLines(), (std::vector<std::string>{"５:７", "６:８"}));
}

}  // namespace
}  // namespace torvane::testing
