/*
 * Turns the script variables and the displayed text into plain UTF-8 text, one entry a line.
 * Numbers come first, then strings, then arrays, each group in ascending number, so equal states
 * give equal dumps. Strings and displayed lines share one escaping, which keeps an entry from
 * spilling onto a second line.
 */
#include "host/dumps.h"

#include "base/cp932.h"
#include "engine/engine.h"

#include <algorithm>
#include <vector>

namespace torvane::host {
namespace {

// The conversion has to come before the escaping: in Shift-JIS the second byte of a character can
// equal a backslash, while in UTF-8 the bytes of a multi-byte character never do.
std::string escaped(const std::string& sjisText) {
  std::string utf8 = base::scriptToUtf8(sjisText);
  std::string out;
  out.reserve(utf8.size());
  for (char byte : utf8) {
    if (byte == '\\') out += "\\\\";
    else if (byte == '\n') out += "\\n";
    else if (byte == '\r') out += "\\r";
    else out += byte;
  }
  return out;
}

// Counts `subscripts` up in step with `position`, also past zero elements. `maxIndex` is
// inclusive: with maxima 1 and 2 there are six elements, and position 4 is [1][1].
void appendArray(std::string& out, const script::ArrayRecord& array) {
  std::vector<int> subscripts(array.maxIndex.size(), 0);
  for (size_t position = 0; position < array.elements.size(); ++position) {
    if (array.elements[position] != 0) {
      out += "?" + std::to_string(array.number);
      for (int subscript : subscripts) out += "[" + std::to_string(subscript) + "]";
      out += "=" + std::to_string(array.elements[position]) + "\n";
    }
    // Row-major: the last subscript varies fastest.
    for (size_t d = subscripts.size(); d-- > 0;) {
      // A subscript within its maximum ends the carry; one past it returns to 0 and the next one
      // to the left is raised.
      if (++subscripts[d] <= array.maxIndex[d]) break;
      subscripts[d] = 0;
    }
  }
}

}  // namespace

std::string formatVariableDump(const Engine& engine) {
  std::string out;
  const script::VariableStore& variables = engine.variables;
  for (int number = 0; number < script::kVariableCount; ++number)
    if (int32_t value = variables.getNum(number)) out += "%" + std::to_string(number) + "=" + std::to_string(value) + "\n";
  for (int number = 0; number < script::kVariableCount; ++number)
    if (const std::string& text = variables.getStr(number); !text.empty())
      out += "$" + std::to_string(number) + "=" + escaped(text) + "\n";
  std::vector<const script::ArrayRecord*> arrays;
  for (const script::ArrayRecord& array : variables.arrays()) arrays.push_back(&array);
  // Sorting pointers avoids copying the arrays, and the stable sort keeps records with the same
  // number in the store's order.
  std::stable_sort(arrays.begin(), arrays.end(), [](auto* a, auto* b) { return a->number < b->number; });
  for (const script::ArrayRecord* array : arrays) appendArray(out, *array);
  return out;
}

std::string formatTextDump(const Engine& engine) {
  std::string out;
  // An empty line is written as an empty line, so the line count matches the display.
  for (const std::string& line : engine.text.displayedLines) out += escaped(line) + "\n";
  return out;
}

}  // namespace torvane::host
