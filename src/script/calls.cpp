/*
 * Puts script offsets on the shared CallStack as return frames and lets a running routine reach
 * its caller's.
 */
#include "script/calls.h"

#include "base/cp932.h"
#include "engine/engine.h"
#include "script/error.h"
#include "script/labels.h"

namespace torvane::script {

using base::sjis;

void pushReturn(Engine& engine, int32_t offset, std::string_view overflowMessageUtf8) {
  if (engine.callStack.depth() > CallStack::kCapacity - 1) scriptError(sjis(overflowMessageUtf8), sjis("スタックエラー"));
  engine.callStack.push(offset);
}

void callLabel(Engine& engine, const std::string& label, std::string_view overflowMessageUtf8) {
  // The return offset has to be saved before the jump moves the cursor.
  pushReturn(engine, engine.script.cursor, overflowMessageUtf8);
  jumpToLabel(engine, label);
}

int32_t& callerPosition(Engine& engine, std::string_view commandName) {
  CallStack& stack = engine.callStack;
  // Emptiness is tested first because top() would index entry -1 of an empty stack.
  if (stack.empty() || stack.top() <= 0)
    scriptError(std::string(commandName) + sjis("はサブルーチンの中でしか使えません。"), sjis("スタックエラー"));
  return stack.top();
}

}  // namespace torvane::script
