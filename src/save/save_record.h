#pragma once
// The save record: one serializer walks the items of a saved game in file order, both to take
// the save-point snapshot and to read a save file back.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::save {

inline constexpr int32_t kRecordVersion = 1;

// The save point: the SaveBuffer is rewritten with the state now (items 1–81).
void takeSnapshot(Engine& engine);

// The executor's save point before a statement of an empty page. When the statement leaves the
// page empty (those commands, blanks, separators, comments and labels), the next save point
// replaces its snapshot unseen: then the snapshot is only noted and taken when a save asks for it.
void reachSavePoint(Engine& engine, bool statementLeavesPageEmpty);
// Takes a snapshot noted by reachSavePoint that nothing has taken yet.
void takePendingSnapshot(Engine& engine);

// Items 82–84 (the text log as it is now and the save point's position), once per snapshot.
void appendSaveExtras(Engine& engine);

// Where a save point lies: line feeds before it, and ':' bytes from the line's start up to
// and including it.
struct ScriptPosition {
  int32_t line = 0;
  int32_t statement = 0;
};
ScriptPosition scriptPositionOf(const std::string& script, int offset);
// The offset that position names in this script; none when the script has no such place, or
// only its end.
std::optional<int> offsetOfPosition(const std::string& script, ScriptPosition position);

// A save file read against the engine as it is now: where items 82–84 begin and what they say.
struct CheckedRecord {
  size_t extrasStart = 0;
  std::deque<std::string> logPages;
  int cursor = 0;
};
// None when the file is too short for items 1–84, gives a negative format version or a position
// this script does not have; the engine is not changed.
std::optional<CheckedRecord> checkRecord(Engine& engine, std::span<const uint8_t> bytes);

// Items 1–81 of a checked file into the engine state.
void readRecordItems(Engine& engine, std::span<const uint8_t> bytes);

}  // namespace torvane::save
