#pragma once
// A game's own script read back by tests that play it, so that positions, times and values come
// from the game rather than from numbers copied into the test.

#include <filesystem>
#include <string>
#include <vector>

namespace torvane::testing {

class GameScript {
 public:
  // Reads the Shift-JIS script file as UTF-8 lines.
  explicit GameScript(const std::filesystem::path& file);

  // The arguments of the `occurrence`-th statement (from 0) that runs `command`, split at the
  // commas, blanks around them and the quotes of strings removed; empty when there is none.
  std::vector<std::string> arguments(const std::string& command, size_t occurrence = 0) const;
  // As `arguments`, for the first statement of `command` whose arguments begin with `first`.
  std::vector<std::string> argumentsStartingWith(const std::string& command, const std::string& first) const;
  // The times of the pauses a click or the skip key may end: every `delay` given a number and
  // every `!d` of the text.
  std::vector<int> delays() const;

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::vector<std::string>> statementsOf(const std::string& command) const;

  std::vector<std::string> lines_;
};

}  // namespace torvane::testing
