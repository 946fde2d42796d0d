#pragma once
// What a name in the script resolved to, kept by the offset where the name starts, so a
// statement run again neither re-reads the name nor looks it up. An entry holds only while the
// ScriptBuffer and the tables the name was looked up in stay as they were: whatever changes
// them clears the cache.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvane::script {

enum class ResolvedKind : uint8_t {
  BuiltIn,         // the built-in runs in either phase
  DefinitionOnly,  // the built-in runs only while the *define block runs
  ByName,          // a user command, a forced built-in, a voice shortcut or an unknown name
};

// The entries are eight bytes, so that those of a long script stay in the processor's caches.

// A statement's command name.
struct ResolvedCommand {
  int32_t offset = -1;                // where the name starts; -1 marks a free slot
  uint16_t builtIn : 15 = 0;          // the dispatcher's number of the built-in
  uint16_t leavesPageEmpty : 1 = 0;   // by its name (the row of the built-in so named)
  uint8_t nameLength = 0;             // the name and the blanks after it: the arguments start there
  ResolvedKind kind = ResolvedKind::ByName;
};

// A `*name` label reference (the '*', the name and the blanks after it).
struct ResolvedLabel {
  int32_t offset = -1;
  uint16_t label = 0;  // index into the label table
  uint8_t length = 0;
};

// Open addressing with linear probing over a power-of-two table, at most half full.
template <typename Entry>
class OffsetCache {
 public:
  const Entry* find(int offset) const {
    if (slots_.empty()) return nullptr;
    for (size_t slot = slotOf(offset);; slot = (slot + 1) & mask()) {
      const Entry& entry = slots_[slot];
      if (entry.offset == offset) return &entry;
      if (entry.offset < 0) return nullptr;
    }
  }

  void insert(const Entry& entry) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    place(entry);
    ++used_;
  }

  void clear() {
    slots_.clear();
    used_ = 0;
    mask_ = 0;
  }

 private:
  // Kept apart: the size of entries of twelve bytes would cost a division each time.
  size_t mask() const { return mask_; }
  // Statements run mostly in script order: slots in the same order keep the look-ups close
  // together. Statements lie a few bytes apart, so neighbours rarely share a slot.
  size_t slotOf(int offset) const { return static_cast<size_t>(offset >> 3) & mask(); }
  void place(const Entry& entry) {
    size_t slot = slotOf(entry.offset);
    while (slots_[slot].offset >= 0) slot = (slot + 1) & mask();
    slots_[slot] = entry;
  }
  void grow() {
    std::vector<Entry> old = std::move(slots_);
    slots_.assign(old.empty() ? 256 : old.size() * 2, Entry{});
    mask_ = slots_.size() - 1;
    for (const Entry& entry : old)
      if (entry.offset >= 0) place(entry);
  }

  std::vector<Entry> slots_;
  size_t used_ = 0;
  size_t mask_ = 0;
};

}  // namespace torvane::script
