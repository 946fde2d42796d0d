#pragma once
// Numeric terms and expressions as the lexer read them at an offset of the ScriptBuffer, so
// that a statement run again only looks its values up. What the text of a term stands for
// never changes while the buffer stays as loaded: a found alias keeps its value until the next
// load (a second definition is an error), and variables and array elements are read anew each
// time, the array table included. Whatever goes wrong while a kept form runs (a variable
// number outside the store, a division by 0, a bad subscript) is left to the text reader,
// which reports it from where it arises.

#include "script/offset_cache.h"

#include <cstdint>
#include <span>
#include <vector>

namespace torvane::script {

class VariableStore;

enum class Operator : uint8_t { Add, Subtract, Multiply, Divide, Modulo };

// a op b in 32 bits; false for a division or remainder the lexer refuses.
inline bool applyOperator(Operator op, int32_t a, int32_t b, int32_t& result) {
  const auto wrap = [](int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); };
  switch (op) {
    case Operator::Add: result = wrap(int64_t{a} + b); return true;
    case Operator::Subtract: result = wrap(int64_t{a} - b); return true;
    case Operator::Multiply: result = wrap(int64_t{a} * b); return true;
    case Operator::Divide:
      if (b == 0 || (a == INT32_MIN && b == -1)) return false;
      result = a / b;
      return true;
    case Operator::Modulo:
      if (b == 0) return false;
      result = b == -1 ? 0 : a % b;
      return true;
  }
  return false;
}

// One step of a program over a stack of values, in the order the lexer's evaluation takes.
struct NumberStep {
  enum class Code : uint8_t {
    Constant,  // push `value`
    Variable,  // push numeric variable `value` (a number inside the store)
    Indirect,  // replace the top n by numeric variable n
    Element,   // pop `value` subscripts, replace the array number under them by the element
    Apply,     // pop b, replace a by a op b
    End,
  };
  Code code = Code::End;
  Operator op = Operator::Add;
  int32_t value = 0;
};

// The first two are read without a program.
enum class NumberForm : uint8_t { Constant, Variable, Program, TextOnly };

struct ParsedNumber {
  int32_t offset = -1;      // where the reader started; -1 marks a free slot
  uint16_t length = 0;      // to where the reader leaves the cursor
  NumberForm form = NumberForm::TextOnly;
  uint8_t nesting = 0;      // the reader's nesting levels, checked as the text reader checks them
  int32_t operand = 0;      // the constant, the variable number, or the program's first step
};

struct ParsedNumbers {
  OffsetCache<ParsedNumber> terms;        // readNumTerm
  OffsetCache<ParsedNumber> expressions;  // readNumExpr
  std::vector<NumberStep> programs;       // every Program's steps, each ending in End

  void clear() {
    terms.clear();
    expressions.clear();
    programs.clear();
  }
};

// Programs longer than this, or needing more stack, are read from the text each time.
inline constexpr size_t kMaxProgramSteps = 48;
inline constexpr int kProgramStackCapacity = 16;

// The steps the readers noted, made into an entry (adding a Program's steps to `numbers`).
ParsedNumber keepNumber(ParsedNumbers& numbers, std::span<const NumberStep> steps, int offset, int length, int nesting);

// The value of a kept form; false where the text reader must run instead.
bool evaluateProgram(const NumberStep* step, const VariableStore& variables, int32_t& value);

}  // namespace torvane::script
