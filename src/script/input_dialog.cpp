/*
 * Asks the player for a number or a text through the platform's entry dialog, and opens it again
 * until an answer passes the checks or a cancel ends the loop. The settings in the engine carry
 * the question in and the result out: the answer overwrites inputPrompt, so the question is gone
 * after a successful run.
 */
#include "script/input_dialog.h"

#include "base/cp932.h"
#include "base/sjis_text.h"
#include "engine/engine.h"
#include "loop/message_pump.h"

namespace torvane::script {

using base::sjis;

namespace {

// A minus counts only as the first byte: "-12" passes, "1-2" does not. An empty answer passes too,
// as the loop finds nothing to refuse.
bool isNumericAnswer(const std::string& answer) {
  for (size_t i = 0; i < answer.size(); ++i) {
    char byte = answer[i];
    if (byte == '-' && i == 0) continue;
    if (byte < '0' || byte > '9') return false;
  }
  return true;
}

platform::TextEntryRequest makeRequest(const InputDialogSettings& settings) {
  platform::TextEntryRequest request;
  // The dialog resource's own caption is kept for text; numeric mode gets its own.
  request.captionUtf8 = settings.inputMaxLength == kNumericInput ? "数値入力" : "文字列入力";
  request.promptUtf8 = base::scriptToUtf8(settings.inputPrompt);
  request.textUtf8 = base::scriptToUtf8(settings.inputDefault);
  if (settings.inputSized)
    request.size = platform::TextEntrySize{settings.inputWidth, settings.inputHeight, settings.inputEditWidth,
                                           settings.inputEditHeight};
  return request;
}

}  // namespace

std::optional<InputRejection> checkInputAnswer(const InputDialogSettings& settings, const std::string& answer) {
  // kNumericInput in inputMaxLength selects the mode and is no length, so this branch must return
  // before the length test.
  if (settings.inputMaxLength == kNumericInput) {
    if (!isNumericAnswer(answer)) return InputRejection{sjis("数値を入力してください。"), sjis("数値入力"), true};
    return std::nullopt;
  }
  if (answer.empty()) return InputRejection{sjis("文字列を入力してください。"), sjis("文字列入力")};
  // The limit counts bytes: in Shift-JIS, a limit of 10 admits five full-width characters, and a
  // sixth makes 12.
  if (static_cast<int64_t>(answer.size()) > settings.inputMaxLength)
    return InputRejection{sjis("文字列が長すぎます。"), sjis("文字列入力")};
  if (settings.inputFullWidth && !base::isAllFullWidth(answer))
    return InputRejection{sjis("全て全角文字で入力してください。"), sjis("文字列入力")};
  return std::nullopt;
}

bool runInputDialog(Engine& engine, InputCancel cancel) {
  InputDialogSettings& settings = engine.inputDialog;
  loop::PlayerWait wait(engine);
  platform::TextEntryRequest request = makeRequest(settings);
  for (;;) {
    platform::TextEntryResult result = engine.platform.textEntry(request);
    // Reopening shows what the player had typed, as a dialog that stayed open would.
    request.textUtf8 = result.textUtf8;
    if (result.button == platform::TextEntryButton::Cancel) {
      if (cancel == InputCancel::Abandons) return false;
      // Without a default, a cancel that may not abandon just reopens the dialog; a default is
      // taken unchecked.
      if (settings.inputDefault.empty()) continue;
      settings.inputPrompt = settings.inputDefault;
      return true;
    }
    // Cut before the checks, so they judge exactly what would be stored; the reopened dialog still
    // shows the uncut text.
    std::string answer = base::truncateSjis(base::utf8ToScript(result.textUtf8), kInputTextCapacity);
    if (auto rejection = checkInputAnswer(settings, answer)) {
      auto icon = rejection->errorIcon ? platform::MessageBoxIcon::Error : platform::MessageBoxIcon::None;
      engine.platform.messageBox(base::scriptToUtf8(rejection->message), base::scriptToUtf8(rejection->title),
                                 platform::MessageBoxButtons::Ok, icon);
      continue;
    }
    settings.inputPrompt = answer;
    return true;
  }
}

}  // namespace torvane::script
