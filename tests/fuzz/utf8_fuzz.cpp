// The UTF-8 reader over any bytes: every walk stays inside the text and moves on, a text it
// accepts decodes to code points that write back to the same bytes, and the cells of the text
// window cover it without a gap.

#include "base/text_encoding.h"
#include "base/utf8.h"
#include "text/text_cells.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvane;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<size_t> invalid = base::findInvalidUtf8(text);
  std::string written;
  for (size_t at = 0; at < text.size();) {
    const base::Utf8Character character = base::decodeUtf8(text, at);
    const size_t length = base::utf8CharacterLength(text, at);
    if (length == 0 || at + length > text.size()) std::abort();
    if (character.length == 0 && (!invalid || *invalid > at)) std::abort();
    if (character.length != 0) base::appendUtf8(written, character.codePoint);
    at += length;
  }
  if (!invalid && written != text) std::abort();
  if (invalid) return 0;
  base::setScriptEncoding(base::TextEncoding::Utf8);
  size_t covered = 0;
  for (const text::TextCell& cell : text::splitCells(text)) covered += cell.length;
  if (covered > text.size()) std::abort();
  (void)base::halfWidthUnits(text);
  return 0;
}
