/*
 * Mirrors the platform's debug window in engine.debugWindow and sends it the log as UTF-8 whenever
 * the text changes. Tracing a command replaces the log, and later lines are appended until the
 * next trace. Tracing and stepping first check that the window still exists; appending relies on
 * the flag they last refreshed.
 */
#include "script/debug_window.h"

#include "base/cp932.h"
#include "base/sjis_text.h"
#include "engine/engine.h"
#include "loop/message_pump.h"
#include "script/error_report.h"

namespace torvane::script {

namespace {

// The log control gives back at most this much of its text before a line is added.
constexpr size_t kLogReadBack = 1000;
constexpr int kBelowMainWindow = 40;

void showLog(Engine& engine) { engine.platform.setDebugLog(base::scriptToUtf8(engine.debugWindow.log)); }

}  // namespace

void openDebugWindow(Engine& engine) {
  if (debugWindowOpen(engine)) return;
  engine.platform.openDebugWindow(engine.script.screenHeight + kBelowMainWindow);
  // The flag is read back from the platform, so a window that failed to open counts as closed.
  engine.debugWindow = {engine.platform.debugWindowOpen(), ""};
}

bool debugWindowOpen(Engine& engine) {
  // Resetting the whole state also discards the log.
  if (engine.debugWindow.open && !engine.platform.debugWindowOpen()) engine.debugWindow = {};
  return engine.debugWindow.open;
}

void debugTraceCommand(Engine& engine, const std::string& name) {
  if (!debugWindowOpen(engine)) return;
  const ScriptState& script = engine.script;
  const ScriptPosition position = positionOf(script, script.cursor);
  int lineStart = script.cursor;
  while (lineStart > 0 && script.at(lineStart - 1) != '\n') --lineStart;
  const int lineEnd = script.lineEnd(script.cursor);
  // Takes in the newline, which a last line may lack.
  const int through = script.at(lineEnd) == '\n' ? lineEnd + 1 : lineEnd;
  engine.debugWindow.log = std::to_string(position.file) + ".txt line:" + std::to_string(position.line) +
                           base::sjis(" 命令:") + name + "\r\n> " + script.buffer.substr(lineStart, through - lineStart);
  showLog(engine);
}

void debugLog(Engine& engine, std::string_view text) {
  if (!engine.debugWindow.open) return;
  std::string& log = engine.debugWindow.log;
  // Only the old log is cut: 1200 bytes shrink to at most 1000, then the new text is added whole.
  log = base::truncateSjis(log, kLogReadBack) + "\r\n" + std::string(text);
  showLog(engine);
}

void debugStep(Engine& engine) {
  if (!engine.debugWindow.open || !debugWindowOpen(engine) || !engine.platform.debugStepChecked()) return;
  // Lives until the function returns, so it spans the box.
  loop::PlayerWait wait(engine);
  engine.platform.messageBox("ステップ実行中", "ステップ実行", platform::MessageBoxButtons::Ok,
                             platform::MessageBoxIcon::None);
}

}  // namespace torvane::script
