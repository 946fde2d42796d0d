#pragma once
// Speech for self-voicing: the text is handed over and the call returns at once; a new text
// cuts off the one being spoken.

#include <string_view>

namespace torvane::platform {

class Speech {
 public:
  virtual ~Speech() = default;
  // Speaks the UTF-8 text in place of whatever is being spoken or waits to be.
  virtual void say(std::string_view utf8) = 0;
  // Stops what is being spoken and drops what waits.
  virtual void silence() = 0;
};

}  // namespace torvane::platform
