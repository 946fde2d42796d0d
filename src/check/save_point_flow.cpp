/*
 * Searches a script's control flow for text the player can reach while save points are off. From
 * each switch it follows the possible next statements, breadth first, until a text turns up or the
 * paths run out. The script is seen through a callback that finds the statement at or after an
 * offset, so successors are queued as plain offsets and resolved when they are taken from the
 * queue.
 */
#include "check/save_point_flow.h"

#include <deque>
#include <unordered_set>

namespace torvane::check {

namespace {

using Kind = FlowStatement::Kind;

class SavePointFlow {
 public:
  SavePointFlow(const StatementAt& statementAt, const std::unordered_map<std::string, int>& labelOffsets,
                const std::vector<std::string>& cselLabels)
      : statementAt_(statementAt), labelOffsets_(labelOffsets), cselLabels_(cselLabels) {}

  // Breadth first, so the text reported is one of the nearest.
  std::optional<int> firstTextAfter(const FlowStatement& origin) {
    std::unordered_set<int> visited;
    std::deque<int> pending;
    addSuccessors(origin, pending);
    while (!pending.empty()) {
      const int offset = pending.front();
      pending.pop_front();
      std::optional<FlowStatement> statement = statementAt_(offset);
      // Keyed by the statement found, not the queued offset, because several offsets lead to the
      // same statement. This also ends the search in scripts that loop.
      if (!statement || !visited.insert(statement->offset).second) continue;
      if (statement->kind == Kind::Text) return statement->offset;
      addSuccessors(*statement, pending);
    }
    return std::nullopt;
  }

 private:
  // Successors go in as offsets: the statement there, or the first after it.
  void addSuccessors(const FlowStatement& statement, std::deque<int>& pending) const {
    // One past the start is enough: the callback goes on to the first statement from there.
    auto next = [&] { pending.push_back(statement.offset + 1); };
    auto label = [&](std::string_view name) {
      auto found = labelOffsets_.find(std::string(name));
      if (found != labelOffsets_.end()) pending.push_back(found->second);
    };
    auto labels = [&](const std::vector<std::string>& names) {
      for (const std::string& name : names) label(name);
    };
    if (statement.kind != Kind::Command) return next();
    // The label is where the command's subroutine starts; the statement after the call is reached
    // once it returns.
    if (statement.userCommand) {
      label(statement.command);
      return next();
    }
    const std::string_view name = statement.command;
    // A return needs no successor, since the statement after the call was queued together with the
    // call.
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
      // When the condition fails the rest of the line is skipped, so the search also goes on from
      // its newline.
      pending.push_back(statement.lineEnd);
      return;
    }
    next();
  }

  const StatementAt& statementAt_;
  const std::unordered_map<std::string, int>& labelOffsets_;
  const std::vector<std::string>& cselLabels_;
};

}  // namespace

std::vector<SavePointGap> findTextWithSavePointsOff(const std::vector<int>& switches, const StatementAt& statementAt,
                                                    const std::unordered_map<std::string, int>& labelOffsets,
                                                    const std::vector<std::string>& cselLabels) {
  SavePointFlow flow(statementAt, labelOffsets, cselLabels);
  std::vector<SavePointGap> gaps;
  for (int offset : switches) {
    std::optional<FlowStatement> origin = statementAt(offset);
    if (!origin) continue;
    // The gap holds a view of the command's name, so the string behind it must outlive the result.
    if (std::optional<int> text = flow.firstTextAfter(*origin)) gaps.push_back({origin->offset, origin->command, *text});
  }
  return gaps;
}

}  // namespace torvane::check
