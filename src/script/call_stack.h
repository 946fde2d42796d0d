#pragma once
// The 1000-entry return stack shared by gosub, for, user commands and the text subroutines.
// A return frame is one entry (an offset > 0); a loop frame is four entries whose top is <= 0.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace torvane::script {

class CallStack {
 public:
  static constexpr int kCapacity = 1000;

  int depth() const { return depth_; }
  bool empty() const { return depth_ == 0; }
  // A frame that does not fit is a script error titled "スタックエラー" with the caller's own
  // message (UTF-8): each kind of call names itself.
  void requireRoom(int entries, std::string_view overflowMessageUtf8) const {
    if (depth_ > kCapacity - entries) overflow(overflowMessageUtf8);
  }
  void push(int32_t entry, std::string_view overflowMessageUtf8) {
    requireRoom(1, overflowMessageUtf8);
    entries_[depth_++] = entry;
  }
  void push(std::initializer_list<int32_t> frame, std::string_view overflowMessageUtf8) {
    requireRoom(static_cast<int>(frame.size()), overflowMessageUtf8);
    for (int32_t entry : frame) entries_[depth_++] = entry;
  }
  int32_t pop() { return entries_[--depth_]; }
  int32_t& top() { return entries_[depth_ - 1]; }
  int32_t& fromTop(int distance) { return entries_[depth_ - 1 - distance]; }
  void drop(int count) { depth_ -= count; }
  void clear() { depth_ = 0; }
  const std::array<int32_t, kCapacity>& entries() const { return entries_; }
  void restore(const std::array<int32_t, kCapacity>& entries, int depth) {
    entries_ = entries;
    depth_ = depth;
  }

 private:
  [[noreturn]] static void overflow(std::string_view overflowMessageUtf8);

  std::array<int32_t, kCapacity> entries_{};
  int depth_ = 0;
};

}  // namespace torvane::script
