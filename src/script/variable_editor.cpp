#include "script/variable_editor.h"

#include "engine/engine.h"
#include "script/arguments.h"
#include "script/input_dialog.h"

#include <optional>

namespace torvane::script {

namespace {

// One numeric entry with an empty default; the prompt is whatever inputPrompt holds, which
// for the second entry is the number just typed.
std::optional<int32_t> enterNumber(Engine& engine) {
  InputDialogSettings& settings = engine.inputDialog;
  settings.inputDefault.clear();
  settings.inputMaxLength = kNumericInput;
  if (!runInputDialog(engine, InputCancel::Abandons)) return std::nullopt;
  return textToNumber(settings.inputPrompt);
}

}  // namespace

void runVariableEditor(Engine& engine) {
  // The game's own settings of the input dialog are its business; only the prompt keeps what
  // was typed, as the dialog leaves it.
  const InputDialogSettings kept = engine.inputDialog;
  std::optional<int32_t> number = enterNumber(engine);
  std::optional<int32_t> value = number ? enterNumber(engine) : std::nullopt;
  std::string prompt = engine.inputDialog.inputPrompt;
  engine.inputDialog = kept;
  engine.inputDialog.inputPrompt = prompt;
  if (!value || *number < 0 || *number >= kVariableCount) return;
  engine.variables.setNum(*number, *value);
}

}  // namespace torvane::script
