/*
 * Calls save the script cursor on the shared stack, where the called routine can read or move it.
 */
#include "script/calls.h"

#include "base/cp932.h"
#include "engine/engine.h"
#include "script/error.h"
#include "script/labels.h"

namespace torvane::script {

using base::sjis;

void callLabel(Engine& engine, const std::string& label, std::string_view overflowMessageUtf8) {
  // Must precede the jump, which replaces the cursor.
  engine.callStack.push(engine.script.cursor, overflowMessageUtf8);
  jumpToLabel(engine, label);
}

int32_t& callerPosition(Engine& engine, std::string_view commandName) {
  CallStack& stack = engine.callStack;
  // A loop still open inside the subroutine hides its return frame, so this fails too.
  if (stack.empty() || stack.top() <= 0)
    scriptError(std::string(commandName) + sjis("はサブルーチンの中でしか使えません。"), sjis("スタックエラー"));
  return stack.top();
}

}  // namespace torvane::script
