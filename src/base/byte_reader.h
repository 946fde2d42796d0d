#pragma once
// One bounds-checked byte source under every decoder and reader of outside files (BMP, SPB,
// LZSS, archive indexes, saves, WAV). Reads past the end never touch memory: they set
// `overrun` and give 0, and the decoder decides what a short file means.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace torvane::base {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  ByteReader(const void* data, size_t size) : bytes_(static_cast<const uint8_t*>(data), size) {}

  size_t size() const { return bytes_.size(); }
  size_t position() const { return position_; }
  size_t remaining() const { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }
  bool atEnd() const { return position_ >= bytes_.size(); }
  // Set once any read went past the end.
  bool overrun() const { return overrun_; }

  // Moves to an absolute position; beyond the end counts as an overrun.
  void seek(size_t position) {
    if (position > bytes_.size()) overrun_ = true;
    position_ = position;
  }
  void skip(size_t count) { seek(count > remaining() ? bytes_.size() + 1 : position_ + count); }

  uint8_t u8() {
    if (position_ >= bytes_.size()) {
      overrun_ = true;
      return 0;
    }
    return bytes_[position_++];
  }
  uint16_t u16le() { return static_cast<uint16_t>(u8() | u8() << 8); }
  uint16_t u16be() { return static_cast<uint16_t>(u8() << 8 | u8()); }
  uint32_t u32le() { return static_cast<uint32_t>(u16le()) | static_cast<uint32_t>(u16le()) << 16; }
  uint32_t u32be() { return static_cast<uint32_t>(u16be()) << 16 | static_cast<uint32_t>(u16be()); }
  int32_t i32le() { return static_cast<int32_t>(u32le()); }

  // The next `count` bytes without copying; empty (and an overrun) when fewer remain.
  std::span<const uint8_t> bytes(size_t count) {
    if (count > remaining()) {
      overrun_ = true;
      position_ = bytes_.size();
      return {};
    }
    auto view = bytes_.subspan(position_, count);
    position_ += count;
    return view;
  }
  // A NUL-terminated string; the terminator is consumed. Without one it is an overrun.
  std::string_view cString() {
    size_t start = position_;
    while (position_ < bytes_.size() && bytes_[position_] != 0) ++position_;
    if (position_ >= bytes_.size()) {
      overrun_ = true;
      return {};
    }
    std::string_view text(reinterpret_cast<const char*>(bytes_.data()) + start, position_ - start);
    ++position_;
    return text;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  bool overrun_ = false;
};

}  // namespace torvane::base
