#pragma once
// The writing side of ByteReader, for the files the engine writes in the persistent layout:
// 32-bit little-endian integers and NUL-ended byte strings.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace torvane::base {

inline void appendI32le(std::vector<uint8_t>& out, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  out.insert(out.end(), bytes, bytes + 4);
}

// Up to a NUL inside the text, as a reader will see it, and the terminating NUL.
inline void appendCString(std::vector<uint8_t>& out, const std::string& text) {
  const char* begin = text.c_str();
  out.insert(out.end(), begin, begin + std::strlen(begin) + 1);
}

}  // namespace torvane::base
