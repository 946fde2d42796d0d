#pragma once
// What the text engine keeps about the window's page, and the record of every display line
// that reached it (Shift-JIS), which tests read.

#include <string>
#include <vector>

namespace torvane::text {

enum class LinePageMode { Off, EveryLine, NearPageEnd };

struct TextState {
  int column = 0;
  int line = 0;
  int lineCount = 20;
  int pageMarginLines = 0;
  LinePageMode linePageMode = LinePageMode::Off;
  bool nameBrackets = false;  // zenkakko

  std::vector<std::string> displayedLines;
};

}  // namespace torvane::text
