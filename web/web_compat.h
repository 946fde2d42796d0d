#pragma once
// What emscripten's C and C++ libraries lack of the Linux ones the engine is written against,
// included ahead of every source of the web build.

#include <bit>
#include <cstddef>
#include <dirent.h>
#include <sys/types.h>

// wasm memory only grows: there is nothing to hand back, which is what this answers.
inline int malloc_trim(size_t) { return 0; }

// musl's getdents64 is getdents itself, declared over struct dirent rather than bytes.
#undef getdents64
inline ssize_t getdents64(int folder, void* listing, size_t size) {
  return getdents(folder, static_cast<struct dirent*>(listing), size);
}

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
