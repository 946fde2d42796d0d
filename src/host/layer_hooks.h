#pragma once
// Where a lower layer needs what an upper one does (a message's meaning, a wait's menu), it calls
// a hook of its own state; the host fills them all in when an engine is made.

namespace torvane {
class Engine;
}

namespace torvane::host {

void connectLayers(Engine& engine);

}  // namespace torvane::host
