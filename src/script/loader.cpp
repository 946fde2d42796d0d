/*
 * Fills the script buffer from either a single XOR-scrambled file or up to a hundred numbered text
 * files, and reads the optional settings at the buffer's very start. loadScriptText resets the
 * text encoding, picks the form, and lets the chosen loader switch the encoding to UTF-8 when it
 * meets a byte order mark. Sizes are checked before any file is read. The UTF-8 check comes last,
 * over the joined text. readScriptHeader expects a buffer already loaded this way, with the mark
 * removed, because it compares from offset 0.
 */
#include "script/loader.h"

#include "base/cp932.h"
#include "base/file_bytes.h"
#include "base/warnings.h"
#include "base/utf8.h"
#include "script/error.h"
#include "script/scramble_keys.h"

#include <algorithm>
#include <string_view>
#include <system_error>

namespace torvane::script {

using base::sjis;
namespace fs = std::filesystem;

namespace {

void checkSize(int64_t bytes) {
  if (bytes > kMaxScriptBytes) scriptError(sjis("スクリプトが大きすぎます。"), sjis("スクリプトエラー"));
}

// A missing file, or one whose size cannot be asked, counts as 0, so it passes the size check; a
// file that then cannot be read is warned about in readScriptFile.
int64_t fileSize(const std::optional<fs::path>& path) {
  if (!path) return 0;
  std::error_code error;
  auto size = fs::file_size(*path, error);
  return error ? 0 : static_cast<int64_t>(size);
}

// The loader goes on without what it cannot read (the script is then shorter, or empty); the
// author learns why from this line, before any error the missing text leads to.
std::optional<std::vector<uint8_t>> readScriptFile(const fs::path& path) {
  std::string failure;
  std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(path, &failure);
  if (!bytes) base::warnPlain(failure);
  return bytes;
}

bool startsWithMark(std::string_view bytes) { return bytes.starts_with(base::kUtf8ByteOrderMark); }

// Each file of a UTF-8 script may carry the mark; it is not part of the text.
std::string_view withoutMark(std::string_view bytes) {
  return startsWithMark(bytes) ? bytes.substr(base::kUtf8ByteOrderMark.size()) : bytes;
}

// Text mode, as the games' platform reads text: CR LF arrives as LF, and a byte 0x1A ends
// the file.
void appendAsText(std::string& buffer, const std::vector<uint8_t>& file) {
  std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
  if (base::scriptIsUtf8()) bytes = withoutMark(bytes);
  // When no 0x1A is found, find gives npos and min turns it into the full length.
  const size_t end = std::min(bytes.find('\x1A'), bytes.size());
  for (size_t read = 0; read < end;) {
    size_t carriageReturn = std::min(bytes.find('\r', read), end);
    bool pair = carriageReturn + 1 < end && bytes[carriageReturn + 1] == '\n';
    // Keeps a lone CR but drops the CR of a CR LF pair, whose LF opens the next piece. For
    // "a\r\nb" the first round appends "a" and sets read to 2, the second appends "\nb".
    buffer.append(bytes.substr(read, carriageReturn - read + (carriageReturn < end && !pair ? 1 : 0)));
    read = carriageReturn + 1;
  }
}

// A UTF-8 script is refused at its first byte that is not UTF-8, reported where it stands.
void checkUtf8(ScriptState& script) {
  std::optional<size_t> invalid = base::findInvalidUtf8(script.buffer);
  if (!invalid) return;
  // The cursor has to move before the error is raised, so that the report points at the bad byte.
  script.cursor = static_cast<int>(*invalid);
  scriptError(sjis("スクリプトにUTF-8ではない文字があります。"), sjis("スクリプトエラー"));
}

void loadScrambled(const base::GameFiles& files, const char* name, uint8_t key, ScriptState& script) {
  auto path = files.find(name);
  checkSize(fileSize(path));
  std::optional<std::vector<uint8_t>> bytes = path ? readScriptFile(*path) : std::nullopt;
  script.buffer = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  scrambleBytes(script.buffer, key);
  // The mark can be recognised only after unscrambling. Unlike the numbered files, these bytes
  // keep their CRs and any 0x1A.
  if (startsWithMark(script.buffer)) {
    base::setScriptEncoding(base::TextEncoding::Utf8);
    script.buffer.erase(0, base::kUtf8ByteOrderMark.size());
  }
  script.buffer += '\n';
  script.plainForm = false;
  script.singleFileName = name;
}

void loadPlain(const base::GameFiles& files, ScriptState& script) {
  int64_t total = 0;
  for (int i = 0; i < kScriptFileCount; ++i) {
    total += fileSize(files.find(std::to_string(i) + ".txt"));
    // Files 0 to 9 may be named "3.txt" or "03.txt". Both sizes are added though at most one is
    // loaded, so the total errs on the high side.
    if (i < 10) total += fileSize(files.find("0" + std::to_string(i) + ".txt"));
  }
  checkSize(total);
  script.buffer.clear();
  // The extra room covers the newline added after each of the 100 files.
  script.buffer.reserve(static_cast<size_t>(total) + 110);
  script.plainForm = true;
  script.singleFileName.clear();
  for (int i = 0; i < kScriptFileCount; ++i) {
    auto path = files.find(std::to_string(i) + ".txt");
    std::optional<std::vector<uint8_t>> text = path ? readScriptFile(*path) : std::nullopt;
    // The two-digit name is also tried when the one-digit file exists but could not be read.
    if (!text && i < 10) {
      path = files.find("0" + std::to_string(i) + ".txt");
      if (path) text = readScriptFile(*path);
    }
    // File 0 alone decides the encoding, and must do so before appendAsText, which strips marks
    // only once the script counts as UTF-8.
    if (text && i == 0 &&
        startsWithMark(std::string_view(reinterpret_cast<const char*>(text->data()), text->size())))
      base::setScriptEncoding(base::TextEncoding::Utf8);
    if (text) appendAsText(script.buffer, *text);
    // The end is noted before the newline is added: if file 0 holds "ab" and file 1 is absent,
    // their ends are 2 and 3.
    script.fileEnds[i] = static_cast<int>(script.buffer.size());
    script.buffer += '\n';
  }
}

// The number of a header field: leading blanks, an optional sign, digits.
int64_t headerNumber(const std::string& buffer, size_t at) {
  while (at < buffer.size() && (buffer[at] == ' ' || buffer[at] == '\t')) ++at;
  bool negative = false;
  if (at < buffer.size() && (buffer[at] == '+' || buffer[at] == '-')) negative = buffer[at++] == '-';
  int64_t value = 0;
  // Stopping at 2^40 keeps the next multiplication by ten far inside 64 bits; digits beyond that
  // are ignored. No digits at all give 0.
  while (at < buffer.size() && buffer[at] >= '0' && buffer[at] <= '9' && value < (1ll << 40))
    value = value * 10 + (buffer[at++] - '0');
  return negative ? -value : value;
}

}  // namespace

void scrambleBytes(std::string& bytes, uint8_t key) {
  for (char& byte : bytes) byte = static_cast<char>(static_cast<uint8_t>(byte) ^ key);
}

void loadScriptText(const base::GameFiles& files, ScriptState& script, InvalidText invalid) {
  // The loaders only ever switch to UTF-8, so without this reset a later load would inherit the
  // previous script's encoding.
  base::setScriptEncoding(base::TextEncoding::ShiftJis);
  script.fileEnds.fill(0);
  // Survives only for a scrambled script, since loadPlain overwrites every entry.
  script.fileEnds[kScriptFileCount - 1] = 0xFFFFFF;
  bool numbered = files.exists("0.txt") || files.exists("00.txt");
  // Numbered files win over both scrambled forms, and "tscript.zat" over "tscript.dat". With none
  // of them present, loadPlain still runs.
  if (!numbered && files.exists("tscript.zat")) loadScrambled(files, "tscript.zat", kZatScrambleKey, script);
  else if (!numbered && files.exists("tscript.dat")) loadScrambled(files, "tscript.dat", kDatScrambleKey, script);
  else loadPlain(files, script);
  if (base::scriptIsUtf8() && invalid == InvalidText::Refuse) checkUtf8(script);
}

ScriptHeader readScriptHeader(const std::string& buffer) {
  ScriptHeader header;
  if (buffer.compare(0, 8, ";mode800") == 0) {
    header = {800, 600, true};
  } else if (buffer.compare(0, 8, ";mode400") == 0) {
    header = {400, 300, true};
  } else if (buffer.compare(0, 8, ";mode320") == 0) {
    header = {320, 240, true};
  }
  if (buffer.compare(0, 6, ";value") == 0) {
    header.setsGlobalBorder = true;
    // The number starts right after the six characters of ";value".
    header.globalBorder = headerNumber(buffer, 6);
  } else if (header.modeLine && buffer.compare(8, 6, ",value") == 0) {
    header.setsGlobalBorder = true;
    header.globalBorder = headerNumber(buffer, 14);
  }
  return header;
}

}  // namespace torvane::script
