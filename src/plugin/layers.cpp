// setlayer, layermessage, exec_dll, and the calls into layer plug-ins.

#include "plugin/layers.h"

#include "base/cp932.h"
#include "engine/engine.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "plugin/host_callbacks.h"
#include "plugin/plugin_api.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"

#include <cerrno>
#include <cstdlib>

namespace torvane::plugin {

using base::sjis;
using script::scriptError;

namespace {

// A plug-in reference from a script, taken apart. "effect.dll/a/b" gives library "effect.dll" and
// parameters "a/b", because only the first slash divides; without a slash the parameters stay
// empty.
struct LibraryCall {
  std::string library;
  std::string parameters;
};

// "name.dll/parameters": the text before the first slash names the library.
LibraryCall splitLibraryCall(const std::string& text) {
  size_t slash = text.find('/');
  if (slash == std::string::npos) return {text, {}};
  return {text.substr(0, slash), text.substr(slash + 1)};
}

// Null for a number outside 0 to 31. Each caller decides what that means: the script commands
// raise an error, while drawing and ticking skip the layer.
LayerSlot* layerAt(Engine& engine, int number) {
  if (number < 0 || number >= kLayerCount) return nullptr;
  return &engine.plugins.layers[static_cast<size_t>(number)];
}

// Gives an address from the library cache its C signature. The cast checks nothing, so Entry must
// be the type plugin_api.h declares for that symbol, and a null address stays null for the caller
// to test.
template <typename Entry>
Entry entry(void* address) {
  return reinterpret_cast<Entry>(address);
}

// Suspends the window's own repainting from the ScreenSurface while a plug-in owns the window.
class PaintSuspension {
 public:
  explicit PaintSuspension(Engine& engine) : engine_(engine), previous_(engine.host.paintSuspended) {
    engine.host.paintSuspended = true;
  }
  // Puts back the earlier value instead of false, so a suspension inside another one does not end
  // the outer one.
  ~PaintSuspension() { engine_.host.paintSuspended = previous_; }
  PaintSuspension(const PaintSuspension&) = delete;
  PaintSuspension& operator=(const PaintSuspension&) = delete;

 private:
  Engine& engine_;
  bool previous_;
};

// Replaces the whole slot, so the tick count restarts at 0. A library or entry that cannot be
// found leaves null pointers and raises no error here; the functions below test each pointer
// before calling it. Initialize is only looked up here and runs in initializeLayers.
void setlayerCommand(Engine& engine) {
  int number = script::readNumExpr(engine);
  script::expectComma(engine);
  int interval = script::readNumExpr(engine);
  script::expectComma(engine);
  LibraryCall call = splitLibraryCall(script::readStrTerm(engine));
  LayerSlot* slot = layerAt(engine, number);
  if (!slot) scriptError(sjis("レイヤ番号が不正です"), sjis("エラー"));
  plugin::LibraryCache& libraries = engine.libraries;
  *slot = LayerSlot{interval,
                    0,
                    libraries.entryPoint(call.library, "Initialize"),
                    libraries.entryPoint(call.library, "Finalize"),
                    libraries.entryPoint(call.library, "Timer"),
                    libraries.entryPoint(call.library, "Draw"),
                    libraries.entryPoint(call.library, "Message"),
                    call.parameters};
}

void layermessageCommand(Engine& engine) {
  int number = script::readNumExpr(engine);
  script::expectComma(engine);
  std::string message = script::readStrTerm(engine);
  LayerSlot* slot = layerAt(engine, number);
  if (!slot || !slot->message)
    scriptError(sjis("そのレイヤにはメッセージ関数がありません。"), sjis("エラー"));
  script::ReturnRegisters& registers = engine.returnRegisters;
  int32_t changed = entry<TorvLayerMessageEntry>(slot->message)(message.c_str(), &registers.ret_value,
                                                                 registers.ret_string);
  // Terminated before rethrowPending, which may leave this function by an exception; the register
  // then still holds a bounded string.
  registers.ret_string[script::ReturnRegisters::kStringCapacity - 1] = '\0';
  rethrowPending(engine);
  if (changed != 0) graphics::dirtyAddScreen(engine);
}

void execDllCommand(Engine& engine) {
  LibraryCall call = splitLibraryCall(script::readStrTerm(engine));
  auto main = entry<TorvPlugInMainEntry>(engine.libraries.entryPoint(call.library, "TorvPlugInMain"));
  if (!main) scriptError(sjis("exec_dllへのDLL指定が不正です"), sjis("エラー"));
  script::ReturnRegisters& registers = engine.returnRegisters;
  int32_t result = 0;
  {
    // The inner block ends the suspension as soon as the plug-in returns, before a pending
    // exception is rethrown or the window is painted.
    PaintSuspension suspension(engine);
    result = main(&engine, &engine.platform, call.parameters.c_str(), &registers.ret_value, registers.ret_string);
  }
  // The plug-in may have filled the whole buffer; the string ends inside it.
  registers.ret_string[script::ReturnRegisters::kStringCapacity - 1] = '\0';
  rethrowPending(engine);
  // Only exactly 1 asks for a repaint, whereas a layer's Message or Timer reports a change with
  // any nonzero value.
  if (result == 1) graphics::paintWindow(engine);
}

using script::kDefinitionOnly;
using script::namesLibrary;

constexpr script::CommandRow kRows[] = {
    {"exec_dll", execDllCommand, namesLibrary(0)},  // run a plug-in's main entry with a parameter text
    {"layermessage", layermessageCommand},          // send a text to a layer plug-in
    {"setlayer", setlayerCommand, namesLibrary(2, kDefinitionOnly)},  // define a layer plug-in drawn by "*k" sprites
};

}  // namespace

void initializeLayers(Engine& engine) {
  for (LayerSlot& slot : engine.plugins.layers) {
    if (!slot.initialize) continue;
    entry<TorvLayerInitializeEntry>(slot.initialize)(slot.params.c_str());
    // An exception from here ends the loop, so the slots after this one are not initialized.
    rethrowPending(engine);
  }
}

// Nothing is rethrown between the calls, so a callback's error in one Finalize does not keep later
// slots from theirs.
void finalizeLayers(Engine& engine) {
  for (LayerSlot& slot : engine.plugins.layers)
    if (slot.finalize) entry<TorvLayerFinalizeEntry>(slot.finalize)();
  // The run is ending anyway; what a callback caught meanwhile changes nothing.
  engine.plugins.pending = nullptr;
}

// "*3" gives 3, and so does "*3abc", since text after the digits is ignored; "*", "*x" and "*32"
// give -1.
int layerOfSpriteName(const std::string& name) {
  if (name.size() < 2 || name[0] != '*') return -1;
  char* end = nullptr;
  // strtol sets errno only on failure, so an old value would otherwise look like an overflow.
  errno = 0;
  long number = std::strtol(name.c_str() + 1, &end, 10);
  if (errno != 0 || end == name.c_str() + 1 || number < 0 || number >= kLayerCount) return -1;
  return static_cast<int>(number);
}

void drawLayer(Engine& engine, int layer, uint8_t* pixels, int left, int top, int right, int bottom) {
  LayerSlot* slot = layerAt(engine, layer);
  if (!slot || !slot->draw) return;
  // The plug-in's rectangle excludes its right and bottom edges: columns 0 to 639 are handed over
  // as left 0, right 640.
  TorvClipRect clip{left, top, right + 1, bottom + 1};
  entry<TorvLayerDrawEntry>(slot->draw)(pixels, &clip);
  rethrowPending(engine);
}

bool tickLayer(Engine& engine, int layer, uint32_t now) {
  LayerSlot* slot = layerAt(engine, layer);
  if (!slot || slot->interval == 0 || !slot->timer) return false;
  // The interval must be exceeded, not just reached: with a last tick of 1000 and an interval of
  // 50, 1050 is too early and 1051 calls Timer.
  if (!(slot->last_tick + static_cast<uint32_t>(slot->interval) < now)) return false;
  // Stored before the call, so the tick counts even if rethrowPending throws. Counting restarts
  // from now, so missed intervals are not made up.
  slot->last_tick = now;
  int32_t changed = entry<TorvLayerTimerEntry>(slot->timer)();
  rethrowPending(engine);
  return changed != 0;
}

std::optional<uint32_t> nextLayerTick(Engine& engine, int layer) {
  const LayerSlot* slot = layerAt(engine, layer);
  if (!slot || slot->interval == 0 || !slot->timer) return std::nullopt;
  // The 1 matches the strict comparison in tickLayer: 1000 and 50 give 1051, the first time at
  // which Timer runs.
  return slot->last_tick + static_cast<uint32_t>(slot->interval) + 1;
}

}  // namespace torvane::plugin

namespace torvane::script {
std::span<const CommandRow> pluginCommands() { return plugin::kRows; }
}  // namespace torvane::script
