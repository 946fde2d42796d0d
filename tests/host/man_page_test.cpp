// The installed manual pages and the programs' --help name the same options and actions.

#include "base/file_bytes.h"
#include "support/game_folder.h"
#include "support/std_regex.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace torvane::testing {
namespace {

// Options as --help prints them: "-o", "--time-limit", at a word's start or after "[" or "|".
std::set<std::string> optionsInHelp(const std::string& help) {
  static const std::regex option(R"((?:^|[\s\[|])(--?[A-Za-z][A-Za-z0-9-]*))");
  std::set<std::string> found;
  for (auto match = std::sregex_iterator(help.begin(), help.end(), option); match != std::sregex_iterator(); ++match)
    found.insert((*match)[1]);
  return found;
}

// The actions of the usage lines "usage: PROGRAM ACTION ..." / "       PROGRAM ACTION ...".
std::set<std::string> actionsInHelp(const std::string& help, const std::string& program) {
  const std::regex usageLine("^(?:usage:)?\\s*" + program + " ([a-z]+)\\b");
  std::set<std::string> found;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, usageLine)) found.insert(match[1]);
  }
  return found;
}

// The first word of every tag line (the line after ".TP") in the page's section SECTION,
// with roff's "\-" read as "-".
std::set<std::string> tagsInManSection(const std::string& page, const std::string& section) {
  std::set<std::string> found;
  std::istringstream lines(page);
  bool inSection = false;
  bool tagLineNext = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH", 0) == 0) {
      inSection = line.find(section) != std::string::npos;
      continue;
    }
    if (!inSection) continue;
    if (tagLineNext) {
      static const std::regex tag(R"(^(?:\.(?:BI|BR|IR|B|I)\s+)?"?((?:\\-|[A-Za-z0-9])+))");
      std::smatch match;
      if (std::regex_search(line, match, tag)) found.insert(std::regex_replace(match[1].str(), std::regex(R"(\\-)"), "-"));
    }
    tagLineNext = line == ".TP";
  }
  return found;
}

std::string manPage(const std::string& name) {
  std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(std::string(TORVANE_MAN_FOLDER) + "/" + name);
  if (!bytes) return {};
  return std::string(bytes->begin(), bytes->end());
}

struct ProgramPage {
  std::string program;  // as the usage lines name it
  std::string binary;
  std::string page;
};

TEST(ManPage, NamesEveryOptionAndActionTheHelpPrintsAndNoOther) {
  for (const ProgramPage& entry : {ProgramPage{"torvane", TORVANE_BINARY, "torvane.1"},
                                   ProgramPage{"torvane-tva", TORVANE_TVA_BINARY, "torvane-tva.1"}}) {
    SCOPED_TRACE(entry.program);
    RunResult help = runProgram(entry.binary, {"--help"});
    ASSERT_EQ(help.status, 0);
    std::string page = manPage(entry.page);
    ASSERT_FALSE(page.empty()) << "no manual page " << entry.page;
    std::set<std::string> helpOptions = optionsInHelp(help.standardOutput);
    EXPECT_GE(helpOptions.size(), 5u) << help.standardOutput;
    EXPECT_EQ(tagsInManSection(page, "OPTIONS"), helpOptions);
    EXPECT_EQ(tagsInManSection(page, "ACTIONS"), actionsInHelp(help.standardOutput, entry.program));
  }
}

// The parsers themselves, on text where a fault would show.
TEST(ManPage, ParsersReadOnlyOptionWordsAndTagLines) {
  EXPECT_EQ(optionsInHelp("usage: x [--a-b N] [-o DIR|--key] one-two FILE.png\n  --lzss  JPEG files"),
            (std::set<std::string>{"--a-b", "-o", "--key", "--lzss"}));
  EXPECT_EQ(actionsInHelp("usage: tool list A\n       tool pack -o B\n  --skip N  tool reads\n", "tool"),
            (std::set<std::string>{"list", "pack"}));
  const std::string page =
      ".SH ACTIONS\n.TP\n.BI list \" ARCHIVE\"\ntext\n.SH OPTIONS\n.TP\n.B \\-\\-spb\\-bmp\n.B \\-\\-not\\-a\\-tag\n"
      ".TP\n.BI \\-o \" DIR\"\n.SH EXIT STATUS\n.TP\n.B 0\n";
  EXPECT_EQ(tagsInManSection(page, "OPTIONS"), (std::set<std::string>{"--spb-bmp", "-o"}));
  EXPECT_EQ(tagsInManSection(page, "ACTIONS"), (std::set<std::string>{"list"}));
}

}  // namespace
}  // namespace torvane::testing
