#include "script/error_report.h"

#include <algorithm>

namespace torvane::script {

ScriptPosition positionOf(const ScriptState& script, int offset) {
  offset = std::clamp(offset, 0, script.length());
  int file = 0;
  int newlines = 0;
  int newlinesAtFileChange = 0;
  for (int p = 0; p < offset; ++p) {
    if (file < kScriptFileCount - 1 && p > script.fileEnds[file]) {
      ++file;
      newlinesAtFileChange = newlines;
    }
    if (script.buffer[p] == '\n') ++newlines;
  }
  return {file, newlines - newlinesAtFileChange + 1};
}

ErrorReport composeErrorReport(const ScriptState& script, const base::GameFiles& files) {
  int cursor = std::clamp(script.cursor, 0, script.length());
  ScriptPosition position = positionOf(script, cursor);
  std::string plainName = std::to_string(position.file) + ".txt";
  std::string name = files.exists(plainName) ? plainName : "0" + plainName;
  ErrorReport report;
  report.positionLine = name + " line:" + std::to_string(position.line) + "\n";

  int newlinesFound = 0;
  int excerptStart = 0;
  for (int p = cursor - 1; p >= 0; --p) {
    if (script.buffer[p] == '\n' && ++newlinesFound == 3) {
      excerptStart = p;
      break;
    }
  }
  int lastNewline = -1;
  for (int p = cursor - 1; p >= 0; --p)
    if (script.buffer[p] == '\n') {
      lastNewline = p;
      break;
    }
  for (int p = excerptStart; p < cursor; ++p) {
    report.excerpt += script.buffer[p];
    if (script.buffer[p] == '\n') report.excerpt += p == lastNewline ? '>' : '|';
  }
  return report;
}

}  // namespace torvane::script
