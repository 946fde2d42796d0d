#include "script/error_report.h"

#include "base/cp932.h"
#include "base/sjis_text.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace torvane::script {

namespace {

bool plainFileExists(const base::GameFiles& files, int file) {
  std::string name = std::to_string(file) + ".txt";
  return files.exists(name) || (file < 10 && files.exists("0" + name));
}

// The offset just past the text of the script's last file, and where that text begins. The
// separator newlines of missing files after it, and the newline a single-file script gets on
// loading, are not part of it.
struct LastText {
  int start = 0;
  int end = 0;
};

std::optional<LastText> lastText(const ScriptState& script, const base::GameFiles& files) {
  if (!script.plainForm) return LastText{0, std::max(script.length() - 1, 0)};
  for (int file = kScriptFileCount - 1; file >= 0; --file) {
    if (!plainFileExists(files, file)) continue;
    return LastText{file == 0 ? 0 : script.fileEnds[file - 1] + 1, script.fileEnds[file]};
  }
  return std::nullopt;
}

// Past the last text the cursor stands on no line of any file: it is reported at the end of
// the last line there is, the final newline of the file not counted as a line of its own.
int reportedOffset(const ScriptState& script, const base::GameFiles& files, int cursor) {
  std::optional<LastText> last = lastText(script, files);
  if (!last || cursor <= last->end) return cursor;
  int end = last->end;
  if (end > last->start && script.buffer[end - 1] == '\n') --end;
  return end;
}

void appendExcerptLine(std::string& excerpt, std::string_view line) {
  if (line.size() <= kExcerptLineBytes) {
    excerpt += line;
    return;
  }
  excerpt += base::truncateSjis(std::string(line.substr(0, kExcerptLineBytes + 1)), kExcerptLineBytes);
  excerpt += base::sjis("…");
}

}  // namespace

std::vector<ScriptPosition> positionsOf(const ScriptState& script, const std::vector<int>& ascendingOffsets) {
  std::vector<ScriptPosition> positions;
  positions.reserve(ascendingOffsets.size());
  int file = 0;
  int newlines = 0;
  int newlinesAtFileChange = 0;
  int p = 0;
  for (int requested : ascendingOffsets) {
    const int offset = std::clamp(requested, p, script.length());
    for (; p < offset; ++p) {
      if (script.plainForm && file < kScriptFileCount - 1 && p > script.fileEnds[file]) {
        ++file;
        newlinesAtFileChange = newlines;
      }
      if (script.buffer[p] == '\n') ++newlines;
    }
    positions.push_back({file, newlines - newlinesAtFileChange + 1});
  }
  return positions;
}

ScriptPosition positionOf(const ScriptState& script, int offset) {
  return positionsOf(script, {std::clamp(offset, 0, script.length())}).front();
}

std::string scriptFileName(const ScriptState& script, const base::GameFiles& files, int file) {
  if (!script.plainForm) return script.singleFileName;
  std::string plainName = std::to_string(file) + ".txt";
  return files.exists(plainName) ? plainName : "0" + plainName;
}

ErrorReport composeErrorReport(const ScriptState& script, const base::GameFiles& files) {
  const int cursor = reportedOffset(script, files, std::clamp(script.cursor, 0, script.length()));
  ScriptPosition position = positionOf(script, cursor);
  ErrorReport report;
  report.positionLine = scriptFileName(script, files, position.file) + " line:" + std::to_string(position.line) + "\n";

  // From the third-last newline before the cursor (or the start), each newline followed by '>'
  // when it begins the cursor's line and by '|' otherwise.
  const std::string_view text(script.buffer.data(), static_cast<size_t>(cursor));
  size_t excerptStart = 0;
  int newlinesFound = 0;
  for (size_t p = text.size(); p-- > 0;)
    if (text[p] == '\n' && ++newlinesFound == 3) {
      excerptStart = p;
      break;
    }
  const size_t lastNewline = text.rfind('\n');
  size_t lineStart = excerptStart;
  for (size_t p = excerptStart; p <= text.size(); ++p) {
    if (p < text.size() && text[p] != '\n') continue;
    appendExcerptLine(report.excerpt, text.substr(lineStart, p - lineStart));
    if (p == text.size()) break;
    report.excerpt += '\n';
    report.excerpt += p == lastNewline ? '>' : '|';
    lineStart = p + 1;
  }
  return report;
}

}  // namespace torvane::script
