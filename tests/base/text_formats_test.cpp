// The INI reader and the command-line splitter, pinned on the rules that scripts cannot reach
// easily.

#include "base/command_line.h"
#include "base/cp932.h"
#include "base/ini_file.h"

#include <gtest/gtest.h>

namespace torvane::base {
namespace {

using Arguments = std::vector<std::string>;

struct SplitCase {
  const char* commandLine;
  Arguments expected;
};

TEST(SplitCommandLine, FollowsTheQuotingRules) {
  const SplitCase cases[] = {
      {"", {}},
      {"   ", {}},
      {"tool", {"tool"}},
      {"  tool  a   b ", {"tool", "a", "b"}},
      {"tool \"a b\" c", {"tool", "a b", "c"}},
      {"tool a\"b c\"d", {"tool", "ab cd"}},
      {"\"C:\\Program Files\\tool.exe\" x", {"C:\\Program Files\\tool.exe", "x"}},
      {"C:\\dir\\tool.exe a\\b", {"C:\\dir\\tool.exe", "a\\b"}},
      {"tool a\\\\\"b c\"", {"tool", "a\\b c"}},  // 2n backslashes: n, and the quote groups
      {"tool a\\\"b", {"tool", "a\"b"}},          // 2n + 1: n and a literal quote
      {"tool a\\\\\\\"b", {"tool", "a\\\"b"}},
      {"tool \"a\"\"b\"", {"tool", "a\"b"}},      // "" inside quotes
      {"tool \"\"", {"tool", ""}},
      {"tool \"open", {"tool", "open"}},
      {"tool\ta", {"tool", "a"}},
  };
  for (const SplitCase& test : cases) EXPECT_EQ(splitCommandLine(test.commandLine), test.expected) << test.commandLine;
}

TEST(SplitCommandLine, KeepsShiftJisPairsWhole) {
  // 表 and 予 end in 0x5C, which is not a backslash there.
  std::string line = sjis("tool 表\" x\" 予");
  EXPECT_EQ(splitCommandLine(line), (Arguments{"tool", sjis("表 x"), sjis("予")}));
}

TEST(IniFile, FindsTheFirstMatch) {
  std::string text = "x=outside\n[A]\nkey=1\nkey=2\n[a]\nother=3\n[B]\n Key = spaced value \nq='quoted'\nbare\n";
  auto find = [&](const char* section, const char* key) {
    return findIniValue(text, section, key, TextEncoding::Utf8);
  };
  EXPECT_EQ(find("a", "KEY"), "1");
  EXPECT_EQ(find("A", "other"), std::nullopt);  // only the first section of a name counts
  EXPECT_EQ(find("b", "key"), "spaced value");
  EXPECT_EQ(find("B", "q"), "quoted");
  EXPECT_EQ(find("B", "bare"), "");
  EXPECT_EQ(find("C", "key"), std::nullopt);
  EXPECT_EQ(find("", "x"), std::nullopt);
}

TEST(IniFile, ShiftJisSecondBytesAreNotBrackets) {
  // ゾ is 0x83 0x5D: its second byte is a ']' that does not end the section name.
  std::string text = sjis("[ソフト]\n名前=値\n[ゾ部]\nk=v\n");
  EXPECT_EQ(findIniValue(text, sjis("ソフト"), sjis("名前"), TextEncoding::ShiftJis), sjis("値"));
  EXPECT_EQ(findIniValue(text, sjis("ゾ部"), "K", TextEncoding::ShiftJis), "v");
}

}  // namespace
}  // namespace torvane::base
