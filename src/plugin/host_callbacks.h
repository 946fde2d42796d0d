#pragma once
// The engine the exported host callbacks act on, and the guard around every call into a
// plug-in.

#include <exception>

namespace torvane {
class Engine;
}

namespace torvane::plugin {

// Makes the engine the one the callbacks reach while the object lives; the first engine made
// keeps it (tests make one at a time).
class CallbackEngine {
 public:
  explicit CallbackEngine(Engine& engine);
  ~CallbackEngine();
  CallbackEngine(const CallbackEngine&) = delete;
  CallbackEngine& operator=(const CallbackEngine&) = delete;

 private:
  Engine* engine_;
};

// After a plug-in returns: rethrows what a callback caught while it ran (a confirmed close, the
// time limit, an error).
void rethrowPending(Engine& engine);

}  // namespace torvane::plugin
