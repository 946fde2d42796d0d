/*
 * Reports a full stack as a script error, with the caller's message converted first.
 */
#include "script/call_stack.h"

#include "base/cp932.h"
#include "script/error.h"

namespace torvane::script {

void CallStack::overflow(std::string_view overflowMessageUtf8) {
  scriptError(base::sjis(overflowMessageUtf8), base::sjis("スタックエラー"));
}

}  // namespace torvane::script
