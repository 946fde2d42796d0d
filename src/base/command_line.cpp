/*
 * Splits a command line in one pass, left to right, over the shared cursor at_. split() reads the
 * first argument by the program-name rule, where a backslash is an ordinary character, and the
 * others by the rule with escapes, skipping blanks before each. The list is moved out at the end,
 * so a Splitter serves a single call.
 */
#include "base/command_line.h"

#include "base/cp932.h"

namespace torvane::base {
namespace {

bool isBlank(char byte) { return byte == ' ' || byte == '\t'; }

class Splitter {
 public:
  explicit Splitter(std::string_view text) : text_(text) {}

  std::vector<std::string> split() {
    skipBlanks();
    if (at_ < text_.size()) readProgramName();
    for (skipBlanks(); at_ < text_.size(); skipBlanks()) readArgument();
    return std::move(arguments_);
  }

 private:
  void skipBlanks() {
    while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
  }

  // Copies one character (a whole Shift-JIS pair) into `out`.
  void copyCharacter(std::string& out) {
    const size_t width = characterLength(text_, at_);
    out.append(text_, at_, width);
    at_ += width;
  }

  void readProgramName() {
    std::string name;
    if (text_[at_] == '"') {
      ++at_;
      while (at_ < text_.size() && text_[at_] != '"') copyCharacter(name);
      if (at_ < text_.size()) ++at_;
    } else {
      while (at_ < text_.size() && !isBlank(text_[at_])) copyCharacter(name);
    }
    arguments_.push_back(std::move(name));
  }

  void readArgument() {
    std::string argument;
    bool quoted = false;
    while (at_ < text_.size() && (quoted || !isBlank(text_[at_]))) {
      if (text_[at_] == '\\') {
        size_t backslashes = 0;
        while (at_ < text_.size() && text_[at_] == '\\') ++backslashes, ++at_;
        bool beforeQuote = at_ < text_.size() && text_[at_] == '"';
        // Three backslashes before a quote give 3 / 2 = 1 backslash, and the odd one makes the
        // quote literal. After two, the quote is left for the next turn of the loop, which opens
        // or closes a group.
        argument.append(beforeQuote ? backslashes / 2 : backslashes, '\\');
        if (beforeQuote && backslashes % 2 == 1) argument += text_[at_++];
      } else if (text_[at_] == '"') {
        ++at_;
        if (quoted && at_ < text_.size() && text_[at_] == '"') argument += text_[at_++];
        else quoted = !quoted;
      } else {
        copyCharacter(argument);
      }
    }
    // Pushed even when empty, so a bare "" still counts as an argument. An unclosed quote runs to
    // the end of the text.
    arguments_.push_back(std::move(argument));
  }

  std::string_view text_;
  size_t at_ = 0;
  std::vector<std::string> arguments_;
};

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view commandLine) { return Splitter(commandLine).split(); }

}  // namespace torvane::base
