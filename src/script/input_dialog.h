#pragma once
// The text-input dialog of input, inputstr and inputnum: its settings, kept between calls, and
// the checks an answer must pass before the dialog closes. The platform only shows the dialog.

#include <optional>
#include <string>

namespace torvane {
class Engine;
}

namespace torvane::script {

inline constexpr int kNumericInput = -1;  // inputMaxLength in numeric mode
inline constexpr size_t kInputTextCapacity = 255;

struct InputDialogSettings {
  std::string inputPrompt;   // also receives the answer
  std::string inputDefault;
  int inputMaxLength = 0;
  bool inputFullWidth = false;
  bool inputSized = false;
  int inputWidth = 0;  // dialog, in points
  int inputHeight = 0;
  int inputEditWidth = 0;  // edit box, in points
  int inputEditHeight = 0;
};

// Why an answer was refused: the box shown (Shift-JIS) while the dialog stays open.
struct InputRejection {
  std::string message;
  std::string title;
  bool errorIcon = false;  // the numeric box carries the error icon
};

std::optional<InputRejection> checkInputAnswer(const InputDialogSettings& settings, const std::string& answer);

// What Cancel does: give the default text (a dialog without a default stays open), or abandon
// the entry.
enum class InputCancel { GivesDefault, Abandons };

// Shows the dialog until an answer passes the checks or Cancel gives the default text; the
// answer (Shift-JIS, at most 255 bytes) is left in inputPrompt. Gives false when Cancel
// abandoned the entry.
bool runInputDialog(Engine& engine, InputCancel cancel = InputCancel::GivesDefault);

}  // namespace torvane::script
