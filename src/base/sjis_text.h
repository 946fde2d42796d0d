#pragma once
// Cutting Shift-JIS text to the fixed buffers the engine's texts live in.

#include <string>
#include <string_view>

namespace torvane::base {

// The first bytes of a Shift-JIS text, cut before a character that would not fit whole.
std::string truncateSjis(const std::string& text, size_t capacity);

// Every character two bytes wide: the bytes at even positions are all lead bytes.
bool isAllFullWidth(std::string_view text);

}  // namespace torvane::base
