#pragma once
// A display line of the script, built by the executor and shown by the text.

#include <string>
#include <vector>

namespace torvane::script {

// A display line built from the rest of a script line: the text (Shift-JIS with inline controls)
// and, for each byte, the script offset where its source ends (after the whole `$`/`%` term
// for expanded text, at the line's end for the waits linepage adds). A `clickstr` wait handed
// to `textgosub` puts the script cursor there, so the rest is shown after `return`.
struct ScriptDisplayLine {
  std::string text;
  std::vector<int> sourceEnds;
};

}  // namespace torvane::script
