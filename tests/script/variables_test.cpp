// The variable store through scripts: assignment, aliases, arrays, limits, and the dump format.

#include "support/game_folder.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// Runs short scripts headlessly and compares the complete variable dump with the expected text.
// Each case supplies lines for the define section and for the game body, which the single
// parameterised test joins into 0.txt. Because the whole dump must match, a stray change to
// another variable fails the case too.
struct DumpCase {
  const char* name;
  const char* define;
  const char* body;
  const char* expectedDump;
};

// Gives googletest the case name to print for a failing parameter.
void PrintTo(const DumpCase& test, std::ostream* out) { *out << test.name; }

class VariableDump : public ::testing::TestWithParam<DumpCase> {};

TEST_P(VariableDump, ScriptLeavesExpectedVariables) {
  const DumpCase& test = GetParam();
  GameFolder game;
  game.writeScript("0.txt", gameScript(test.body, test.define));
  RunResult result = runHeadless(game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, test.expectedDump);
}

// The dump lists numbers, then strings, then array elements, and leaves out zeros and empty
// strings. Subscripts run from 0 to the declared number inclusive, so ?2[1] is valid after dim
// ?2[1].
INSTANTIATE_TEST_SUITE_P(
    Store, VariableDump,
    ::testing::Values(
        DumpCase{"numeric_and_string", "", "mov %1,42\nmov $2,\"文字\"\nmov %3,-5", "%1=42\n%3=-5\n$2=文字\n"},
        DumpCase{"zero_and_empty_are_not_dumped", "", "mov %1,0\nmov $1,\"\"", ""},
        DumpCase{"alias_after_percent_is_the_variable", "numalias score,10", "mov %score,3\nmov %1,score",
                 "%1=10\n%10=3\n"},
        DumpCase{"indirect_variable", "", "mov %3,5\nmov %%3,9", "%3=5\n%5=9\n"},
        DumpCase{"string_alias", "stralias greeting,\"やあ\"", "mov $0,greeting", "$0=やあ\n"},
        DumpCase{"array_rows_are_row_major", "dim ?1[2][3]", "mov ?1[1][2],6\nmov ?1[2][3],7\nmov %0,?1[1][2]",
                 "%0=6\n?1[1][2]=6\n?1[2][3]=7\n"},
        DumpCase{"limits_clamp_after_mov", "intlimit 5,0,10", "mov %5,15\nmov %6,%5", "%5=10\n%6=10\n"},
        DumpCase{"limit_maximum_minus_one_is_no_limit", "intlimit 5,0,-1", "mov %5,15", "%5=15\n"},
        DumpCase{"array_elements_are_not_clamped", "intlimit 5,0,10\ndim ?2[1]", "mov ?2[1],99", "?2[1]=99\n"},
        DumpCase{"escapes_in_string_dump", "", "mov $1,\"a\\b\"", "$1=a\\\\b\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvane::testing
