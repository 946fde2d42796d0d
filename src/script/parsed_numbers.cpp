/*
 * Turns the steps noted for a number into a compact entry and runs the longer ones on a small
 * stack. Stack depth is checked once, when the entry is made, so evaluation indexes its fixed
 * array without bounds tests and must be given only programs that passed. What cannot be kept
 * becomes a text-only entry, and a run that fails returns false.
 */
#include "script/parsed_numbers.h"

#include "script/variables.h"

#include <algorithm>

namespace torvane::script {
namespace {

using Code = NumberStep::Code;

// The deepest the stack gets, or -1 for steps that do not leave exactly one value.
int stackNeeded(std::span<const NumberStep> steps) {
  int depth = 0;
  int deepest = 0;
  for (const NumberStep& step : steps) {
    switch (step.code) {
      case Code::Constant: case Code::Variable: ++depth; break;
      case Code::Indirect: if (depth < 1) return -1; break;
      // The array number must remain under the subscripts: after constants 3, 1 and 2, an Element
      // of 2 takes the depth from 3 to 1.
      case Code::Element: depth -= step.value; if (depth < 1) return -1; break;
      case Code::Apply: if (--depth < 1) return -1; break;
      case Code::End: return -1;
    }
    deepest = std::max(deepest, depth);
  }
  return depth == 1 ? deepest : -1;
}

}  // namespace

ParsedNumber keepNumber(ParsedNumbers& numbers, std::span<const NumberStep> steps, int offset, int length, int nesting) {
  ParsedNumber parsed;
  parsed.offset = offset;
  // The casts below would cut larger values, so such an entry stays TextOnly.
  if (length < 0 || length > UINT16_MAX || nesting < 0 || nesting > UINT8_MAX) return parsed;
  parsed.length = static_cast<uint16_t>(length);
  parsed.nesting = static_cast<uint8_t>(nesting);
  if (steps.size() == 1 && steps[0].code == Code::Constant) {
    parsed.form = NumberForm::Constant;
    parsed.operand = steps[0].value;
    return parsed;
  }
  if (steps.size() == 1 && steps[0].code == Code::Variable) {
    parsed.form = NumberForm::Variable;
    parsed.operand = steps[0].value;
    return parsed;
  }
  const int needed = stackNeeded(steps);
  if (steps.size() > kMaxProgramSteps || needed < 0 || needed > kProgramStackCapacity) return parsed;
  parsed.form = NumberForm::Program;
  // An index rather than a pointer, since growing the vector may move the steps.
  parsed.operand = static_cast<int32_t>(numbers.programs.size());
  numbers.programs.insert(numbers.programs.end(), steps.begin(), steps.end());
  // Without this End a run would go on into the steps of the next program.
  numbers.programs.push_back(NumberStep{});
  return parsed;
}

bool evaluateProgram(const NumberStep* step, const VariableStore& variables, int32_t& value) {
  int32_t stack[kProgramStackCapacity];
  int top = 0;  // the number of values on the stack
  for (;; ++step) {
    switch (step->code) {
      case Code::Constant:
        stack[top++] = step->value;
        break;
      case Code::Variable:
        stack[top++] = variables.getNum(step->value);
        break;
      case Code::Indirect: {
        const int32_t number = stack[top - 1];
        // The number is known only at run time, so keepNumber could not check it.
        if (number < 0 || number >= kVariableCount) return false;
        stack[top - 1] = variables.getNum(number);
        break;
      }
      case Code::Element: {
        top -= step->value;
        const int32_t* element = variables.findElement(stack[top - 1], std::span(stack + top, step->value));
        if (!element) return false;
        stack[top - 1] = *element;
        break;
      }
      case Code::Apply:
        --top;
        // With 7 and 2 on the stack, Subtract leaves 5 in the slot that held 7. On failure the
        // caller's value is untouched.
        if (!applyOperator(step->op, stack[top - 1], stack[top], stack[top - 1])) return false;
        break;
      case Code::End:
        value = stack[0];
        return true;
    }
  }
}

}  // namespace torvane::script
