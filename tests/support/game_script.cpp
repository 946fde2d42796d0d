/*
 * Reads a game's script into UTF-8 lines once and answers each question by searching those lines
 * again. The lookups go through statementsOf, which finds a command at the start of a line and
 * hands the rest to splitArguments; delays also scans the lines for pauses in the text. A command
 * without a match gives an empty list, not an error.
 */
#include "support/game_script.h"

#include "base/cp932.h"
#include "base/file_bytes.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace torvane::testing {

namespace {

std::string trimmed(const std::string& text) {
  // The set holds the carriage return because getline cuts only at the line feed and leaves it on
  // the lines of a CRLF file.
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A statement's arguments: commas inside strings do not split them.
std::vector<std::string> splitArguments(const std::string& text) {
  std::vector<std::string> arguments;
  std::string current;
  bool inString = false;
  for (char c : text) {
    if (c == '"') {
      // Quotes only switch the state and are dropped: "a,b", 3 gives a,b and 3.
      inString = !inString;
      continue;
    }
    if (c == ',' && !inString) {
      arguments.push_back(trimmed(current));
      current.clear();
      continue;
    }
    current += c;
  }
  // The last argument has no comma after it; text ending in a comma gives an empty one here.
  arguments.push_back(trimmed(current));
  return arguments;
}

bool isNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

GameScript::GameScript(const std::filesystem::path& file) {
  std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(file);
  if (!bytes) throw std::runtime_error("cannot read " + file.string());
  std::istringstream text(base::sjisToUtf8(std::string(bytes->begin(), bytes->end())));
  for (std::string line; std::getline(text, line);) lines_.push_back(line);
}

std::vector<std::vector<std::string>> GameScript::statementsOf(const std::string& command) const {
  std::vector<std::vector<std::string>> found;
  for (const std::string& line : lines_) {
    const std::string statement = trimmed(line);
    if (statement.compare(0, command.size(), command) != 0) continue;
    if (statement.size() == command.size()) {
      found.push_back({});
      continue;
    }
    // The command's name has to end here, so delay does not match delay2.
    if (statement[command.size()] != ' ' && statement[command.size()] != '\t') continue;
    found.push_back(splitArguments(statement.substr(command.size() + 1)));
  }
  return found;
}

std::vector<std::string> GameScript::arguments(const std::string& command, size_t occurrence) const {
  std::vector<std::vector<std::string>> found = statementsOf(command);
  return occurrence < found.size() ? found[occurrence] : std::vector<std::string>{};
}

std::vector<std::string> GameScript::argumentsStartingWith(const std::string& command, const std::string& first) const {
  for (const std::vector<std::string>& arguments : statementsOf(command))
    if (!arguments.empty() && arguments[0] == first) return arguments;
  return {};
}

std::vector<int> GameScript::delays() const {
  std::vector<int> found;
  // The delay statements come first and the !d pauses after them, so the result is not in script
  // order.
  for (const std::vector<std::string>& arguments : statementsOf("delay"))
    if (arguments.size() == 1 && isNumber(arguments[0])) found.push_back(std::stoi(arguments[0]));
  for (const std::string& line : lines_) {
    if (trimmed(line).rfind(';', 0) == 0) continue;
    for (size_t at = line.find("!d"); at != std::string::npos; at = line.find("!d", at + 1)) {
      size_t digits = at + 2;
      while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
      // In Hi!d250!d40 the first match is at 2 and its digits run from 4 up to 7, which gives 250.
      // A !d without digits is passed over.
      if (digits > at + 2) found.push_back(std::stoi(line.substr(at + 2, digits - at - 2)));
    }
  }
  return found;
}

}  // namespace torvane::testing
