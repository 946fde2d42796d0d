/*
 * Moves both texts into a thrown ScriptError, so control never returns here.
 */
#include "script/error.h"

namespace torvane::script {

void scriptError(std::string message, std::string title) { throw ScriptError{std::move(message), std::move(title)}; }

}  // namespace torvane::script
