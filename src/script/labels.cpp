/*
 * Builds the table of script labels and moves the script cursor through it. The scan has to run
 * before a lookup, because names resolve to indexes in the table it refills. A jump turns a
 * reference into a name, then an index, then an offset, and logs the label. A jump written as
 * *name keeps its index by script offset, so repeating it skips the parsing and lookup.
 */
#include "script/labels.h"

#include "base/cp932.h"
#include "engine/engine.h"
#include "script/error.h"
#include "script/lexer.h"

namespace torvane::script {

using base::sjis;

namespace {

std::string lowerCase(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    // Steps over whole characters, because a second byte can fall between A and Z: 0x83 0x41 would
    // otherwise become 0x83 0x61, another character.
    if (byte >= 0x80) i += base::characterLength(text, i) - 1;
    else if (byte >= 'A' && byte <= 'Z') text[i] = static_cast<char>(byte + 32);
  }
  return text;
}

}  // namespace

void scanLabels(Engine& engine) {
  ScriptState& script = engine.script;
  script.labels.clear();
  script.labelIndex.clear();
  script.forgetResolvedStatements();
  // Kept references hold indexes into the table cleared above, so they must go with it.
  script.labelReferences.clear();
  int savedCursor = script.cursor;
  script.cursor = 0;
  for (;;) {
    unsigned char byte = script.current();
    if (byte == 0) break;
    if (byte == '\t' || byte == '\n' || byte == ' ') {
      ++script.cursor;
      continue;
    }
    if (byte != '*') {
      script.cursor = script.lineEnd(script.cursor);
      continue;
    }
    std::string name = lowerCase(readLabel(engine));
    if (script.labelIndex.count(name)) scriptError(sjis("ラベル*") + name + sjis("の多重定義です。"), sjis("エラー"));
    if (static_cast<int>(script.labels.size()) >= kMaxLabels) scriptError(sjis("ラベルが5000を超えました。"), sjis("エラー"));
    skipBlanks(engine);
    // At most one newline is taken: for *a, a newline and x, the offset is 3, that of x.
    if (script.current() == '\n') ++script.cursor;
    script.labelIndex.emplace(name, static_cast<int>(script.labels.size()));
    script.labels.push_back({script.cursor, name});
  }
  script.cursor = savedCursor;
}

std::string readLabel(Engine& engine) {
  ScriptState& script = engine.script;
  unsigned char byte = skipBlanks(engine);
  // An alias or a bracketed condition is not accepted here, though readStrTerm reads both.
  if (byte == '$' || byte == '"') {
    std::string text = readStrTerm(engine);
    if (text.empty() || text[0] != '*')
      scriptError(sjis("ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。"),
                  sjis("実行時エラー"));
    return text.substr(1);
  }
  if (byte == '*') {
    ++script.cursor;
    return readToken(engine);
  }
  scriptError(sjis("ラベル名が来るべきところにラベル名が来ませんでした。"), sjis("構文エラー"));
}

int findLabel(const Engine& engine, const std::string& name) {
  auto found = engine.script.labelIndex.find(lowerCase(name));
  return found == engine.script.labelIndex.end() ? -1 : found->second;
}

namespace {

void jumpToLabelNumber(Engine& engine, int index) {
  const Label& label = engine.script.labels[index];
  engine.script.cursor = label.offset;
  engine.nameLogs.labels.add(label.name);
}

}  // namespace

void jumpToLabel(Engine& engine, const std::string& name) {
  int index = findLabel(engine, name);
  if (index < 0) scriptError(sjis("ラベル*") + name + sjis("は存在しません"), sjis("ラベルエラー"));
  jumpToLabelNumber(engine, index);
}

void jumpToLabelAtCursor(Engine& engine) {
  ScriptState& script = engine.script;
  // Only the *name form is kept; a string variable may name another label next time.
  if (skipBlanks(engine) != '*') return jumpToLabel(engine, readLabel(engine));
  const int offset = script.cursor;
  if (const ResolvedLabel* cached = script.labelReferences.find(offset)) {
    script.cursor += cached->length;
    return jumpToLabelNumber(engine, cached->label);
  }
  const std::string name = readLabel(engine);
  const int index = findLabel(engine, name);
  // Measured before the jump moves the cursor, trailing blanks included. A reference longer than
  // 255 bytes is parsed again each time.
  const int length = script.cursor - offset;
  if (index >= 0 && length <= UINT8_MAX)
    script.labelReferences.insert({offset, static_cast<uint16_t>(index), static_cast<uint8_t>(length)});
  jumpToLabel(engine, name);
}

}  // namespace torvane::script
