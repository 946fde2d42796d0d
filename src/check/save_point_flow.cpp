#include "check/save_point_flow.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_set>

namespace torvane::check {

namespace {

using Kind = FlowStatement::Kind;

class SavePointFlow {
 public:
  SavePointFlow(const std::vector<FlowStatement>& statements, const std::unordered_map<std::string, int>& labelOffsets)
      : statements_(statements), labelOffsets_(labelOffsets), visitedIn_(statements.size(), 0) {
    for (const FlowStatement& statement : statements)
      if (isBuiltIn(statement, "csel")) cselLabels_.insert(statement.labels.begin(), statement.labels.end());
  }

  std::vector<SavePointGap> run() {
    std::vector<SavePointGap> gaps;
    for (size_t index = 0; index < statements_.size(); ++index) {
      const FlowStatement& statement = statements_[index];
      if (!isBuiltIn(statement, "csel") && !isBuiltIn(statement, "saveoff")) continue;
      if (std::optional<size_t> text = firstTextAfter(index))
        gaps.push_back({statement.offset, statement.command, statements_[*text].offset});
    }
    return gaps;
  }

 private:
  static bool isBuiltIn(const FlowStatement& statement, const char* name) {
    return statement.kind == Kind::Command && !statement.userCommand && statement.command == name;
  }

  // Breadth first, so the text reported is one of the nearest.
  std::optional<size_t> firstTextAfter(size_t origin) {
    ++search_;
    std::deque<size_t> pending;
    addSuccessors(origin, pending);
    while (!pending.empty()) {
      const size_t index = pending.front();
      pending.pop_front();
      if (visitedIn_[index] == search_) continue;
      visitedIn_[index] = search_;
      if (statements_[index].kind == Kind::Text) return index;
      addSuccessors(index, pending);
    }
    return std::nullopt;
  }

  void addSuccessors(size_t index, std::deque<size_t>& pending) const {
    const FlowStatement& statement = statements_[index];
    auto next = [&] {
      if (index + 1 < statements_.size()) pending.push_back(index + 1);
    };
    auto statementAt = [&](int offset) {
      if (std::optional<size_t> found = firstAt(offset)) pending.push_back(*found);
    };
    auto label = [&](const std::string& name) {
      auto found = labelOffsets_.find(name);
      if (found != labelOffsets_.end()) statementAt(found->second);
    };
    auto labels = [&](const auto& names) {
      for (const std::string& name : names) label(name);
    };
    if (statement.kind != Kind::Command) return next();
    if (statement.userCommand) {
      label(statement.command);
      return next();
    }
    const std::string& name = statement.command;
    if (name == "saveon" || name == "end" || name == "return" || name == "reset" || name == "definereset" ||
        name == "game" || name == "skip" || name == "jumpf" || name == "jumpb")
      return;
    if (name == "goto" || name == "select" || name == "tablegoto") return labels(statement.labels);
    if (name == "gosub" || name == "selgosub") {
      labels(statement.labels);
      return next();
    }
    if (name == "csel") return label("customsel");
    if (name == "cselgoto") return labels(cselLabels_);
    if (name == "if" || name == "notif") {
      next();
      return statementAt(statement.lineEnd);
    }
    next();
  }

  // The statement at an offset, or the first after it.
  std::optional<size_t> firstAt(int offset) const {
    auto found = std::lower_bound(statements_.begin(), statements_.end(), offset,
                                  [](const FlowStatement& statement, int at) { return statement.offset < at; });
    if (found == statements_.end()) return std::nullopt;
    return static_cast<size_t>(found - statements_.begin());
  }

  const std::vector<FlowStatement>& statements_;
  const std::unordered_map<std::string, int>& labelOffsets_;
  std::unordered_set<std::string> cselLabels_;
  std::vector<int> visitedIn_;  // the search that last visited each statement
  int search_ = 0;
};

}  // namespace

std::vector<SavePointGap> findTextWithSavePointsOff(const std::vector<FlowStatement>& statements,
                                                    const std::unordered_map<std::string, int>& labelOffsets) {
  return SavePointFlow(statements, labelOffsets).run();
}

}  // namespace torvane::check
