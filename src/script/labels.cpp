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
    if (base::isSjisLeadByte(byte)) ++i;
    else if (byte >= 'A' && byte <= 'Z') text[i] = static_cast<char>(byte + 32);
  }
  return text;
}

}  // namespace

void scanLabels(Engine& engine) {
  ScriptState& script = engine.script;
  script.labels.clear();
  script.labelIndex.clear();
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
    if (script.current() == '\n') ++script.cursor;
    script.labelIndex.emplace(name, static_cast<int>(script.labels.size()));
    script.labels.push_back({script.cursor, name});
  }
  script.cursor = savedCursor;
}

std::string readLabel(Engine& engine) {
  ScriptState& script = engine.script;
  unsigned char byte = skipBlanks(engine);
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

void jumpToLabel(Engine& engine, const std::string& name) {
  int index = findLabel(engine, name);
  if (index < 0) scriptError(sjis("ラベル*") + name + sjis("は存在しません"), sjis("ラベルエラー"));
  const Label& label = engine.script.labels[index];
  engine.script.cursor = label.offset;
  engine.nameLogs.labels.add(label.name);
}

}  // namespace torvane::script
