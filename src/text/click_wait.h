#pragma once
// The wait at `@` and `\` in display text.

namespace torvane {
class Engine;
}

namespace torvane::text {

enum class WaitKind { Click, Page };

void clickWait(Engine& engine, WaitKind kind);

}  // namespace torvane::text
