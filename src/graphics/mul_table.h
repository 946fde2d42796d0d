#pragma once
// MulTable: T[i][j] = i × j / 255, truncated. Every blend multiplies two bytes through it, so
// every fast kernel must give exactly its results.

#include <array>
#include <cstdint>

namespace torvane::graphics {

using MulTable = std::array<std::array<uint8_t, 256>, 256>;

constexpr MulTable makeMulTable() {
  MulTable table{};
  for (int i = 0; i < 256; ++i)
    for (int j = 0; j < 256; ++j) table[i][j] = static_cast<uint8_t>(i * j / 255);
  return table;
}

inline constexpr MulTable kMulTable = makeMulTable();

}  // namespace torvane::graphics
