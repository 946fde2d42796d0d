#pragma once
// The player's accessibility switches: self-voicing and how far the page has been spoken.

#include <cstddef>
#include <cstdint>

namespace torvane::access {

struct AccessState {
  bool voicing = false;  // off at start; the key v switches it
  uint64_t spokenPage = 0;   // the page (its pagesBegun count) spoken last
  size_t spokenBytes = 0;    // how much of that page's text has been spoken
};

}  // namespace torvane::access
