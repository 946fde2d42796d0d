#pragma once
// The 1000-entry return stack shared by gosub, for, user commands and the text subroutines.
// A return frame is one entry (an offset > 0); a loop frame is four entries whose top is <= 0.

#include <array>
#include <cstdint>

namespace torvane::script {

class CallStack {
 public:
  static constexpr int kCapacity = 1000;

  int depth() const { return depth_; }
  bool empty() const { return depth_ == 0; }
  bool full() const { return depth_ >= kCapacity; }
  // The caller checks the capacity and reports its own overflow message.
  void push(int32_t entry) { entries_[depth_++] = entry; }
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
  std::array<int32_t, kCapacity> entries_{};
  int depth_ = 0;
};

}  // namespace torvane::script
