#pragma once
// Coverage of every cell already drawn, so a page never rasterises a character twice.

#include "text/glyph_reduce.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>

namespace torvane::text {

// Everything a cell's coverage depends on.
struct GlyphKey {
  int face = 0;  // the renderer's number for the resolved face file
  int fontHeight = 0;
  int fontWidth = 0;
  int weight = 0;
  bool vertical = false;
  bool doubleStrike = false;
  int cellWidth = 0;
  int cellHeight = 0;
  uint64_t characters = 0;  // see glyphCharactersKey

  bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& key) const {
    uint64_t hash = 1469598103934665603ull;
    for (uint64_t part : {uint64_t(key.face), uint64_t(key.fontHeight), uint64_t(key.fontWidth),
                          uint64_t(key.weight), uint64_t(key.vertical) << 1 | uint64_t(key.doubleStrike),
                          uint64_t(key.cellWidth), uint64_t(key.cellHeight), key.characters})
      hash = (hash ^ part) * 1099511628211ull;
    return static_cast<size_t>(hash);
  }
};

// A cell's one or two code points and whether they are half-width, packed for the key.
inline uint64_t glyphCharactersKey(char32_t first, char32_t second, bool halfWidth) {
  return uint64_t(first) << 22 | uint64_t(second) << 1 | uint64_t(halfWidth);
}

class GlyphCache {
 public:
  // About 24 MiB of 26-pixel cells in both forms; a game that meets more characters than this
  // starts over.
  static constexpr size_t kCapacity = 8192;

  const CellCoverage* find(const GlyphKey& key) const {
    auto found = cells_.find(key);
    return found == cells_.end() ? nullptr : &found->second;
  }
  // The stored coverage stays valid until the next insertion.
  const CellCoverage& insert(const GlyphKey& key, CellCoverage coverage) {
    if (cells_.size() >= kCapacity) cells_.clear();
    return cells_.insert_or_assign(key, std::move(coverage)).first->second;
  }
  size_t size() const { return cells_.size(); }

 private:
  std::unordered_map<GlyphKey, CellCoverage, GlyphKeyHash> cells_;
};

}  // namespace torvane::text
