// The host callbacks plug-ins call by name; the executable exports them (ENABLE_EXPORTS). No
// exception may unwind through a plug-in's frames, so each callback catches what the engine
// throws and keeps it for `rethrowPending` once the plug-in has returned.

#include "plugin/host_callbacks.h"

#include "archive/archive_set.h"
#include "engine/engine.h"
#include "graphics/draw.h"
#include "graphics/image_loader.h"
#include "graphics/offscreen.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "loop/message_pump.h"
#include "plugin/plugin_api.h"
#include "script/error.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace torvane::plugin {
namespace {

// Gives plug-ins a plain C interface to the running game. Its functions take no engine argument,
// so they find the engine through this one pointer, which is set while a CallbackEngine lives. The
// callbacks' work on the game runs inside withEngine, which supplies the engine or, when there is
// none or an exception is pending, returns a neutral result. The host must call rethrowPending
// after the plug-in returns: until then the kept exception turns further work away.
Engine* callbackEngine = nullptr;

// Runs a callback's body on the engine; nothing when no engine runs or an end is already
// pending, since a plug-in that goes on calling must not act on a game that is ending.
template <typename Result, typename Body>
Result withEngine(Result none, Body body) {
  Engine* engine = callbackEngine;
  if (!engine || engine->plugins.pending) return none;
  try {
    return body(*engine);
  } catch (...) {
    // The plug-in gets the same neutral result as without an engine; TorvDoEvents is the callback
    // that tells it an end is pending.
    engine->plugins.pending = std::current_exception();
    return none;
  }
}

// For bodies that return nothing: a void result could have no fallback value, so the body is
// wrapped to return 0 and the two-argument overload does the checks.
template <typename Body>
void withEngine(Body body) {
  withEngine(0, [&](Engine& engine) {
    body(engine);
    return 0;
  });
}

// Only the host's own pictures are drawing contexts.
graphics::Surface* contextSurface(Engine& engine, void* context) {
  // The plug-in's pointer is compared and never followed, so a foreign or outdated address simply
  // gives null, as does a surface that has no image yet.
  for (graphics::Surface* surface : {&engine.screenSurface, &engine.graphics.scene, &engine.graphics.windowContents})
    if (context == surface && surface->hasImage()) return surface;
  return nullptr;
}

void copyWhole(const graphics::Surface& source, graphics::Surface& destination) {
  graphics::copyToTruecolour(source, 0, 0, source.width, source.height, destination, 0, 0);
}

// The plug-in's buffer must hold 256 bytes: a text of 300 bytes is cut to its first 255, followed
// by the terminating zero. The cut counts bytes, not characters.
void copyBounded(char* destination, const std::string& text) {
  size_t length = std::min<size_t>(text.size(), 255);
  std::memcpy(destination, text.data(), length);
  destination[length] = '\0';
}

const std::string& currentFace(Engine& engine) {
  return engine.text.faceName.empty() ? engine.fonts.defaultTextFace : engine.text.faceName;
}

}  // namespace

// With nested objects the outermost one registers its engine. An inner one keeps a null engine_,
// so its destructor leaves the outer registration in place.
CallbackEngine::CallbackEngine(Engine& engine) : engine_(callbackEngine ? nullptr : &engine) {
  if (engine_) callbackEngine = engine_;
}

CallbackEngine::~CallbackEngine() {
  if (engine_ && callbackEngine == engine_) callbackEngine = nullptr;
}

void rethrowPending(Engine& engine) {
  if (!engine.plugins.pending) return;
  // Cleared before throwing, since a pending exception left behind would block later callbacks and
  // be thrown again at the next check.
  std::exception_ptr pending = std::exchange(engine.plugins.pending, nullptr);
  std::rethrow_exception(pending);
}

}  // namespace torvane::plugin

using torvane::Engine;
using torvane::plugin::withEngine;
namespace graphics = torvane::graphics;

extern "C" {

// The handle is the address of the engine's platform object. It is no drawing context, so
// contextSurface gives null for it.
void* TorvGetWindow(void) {
  return withEngine<void*>(nullptr, [](Engine& engine) { return static_cast<void*>(&engine.platform); });
}

// Either pointer may be null. When the engine cannot be used the result is 0 and both outputs keep
// their old values.
int32_t TorvGetWindowSize(int32_t* width, int32_t* height) {
  return withEngine(0, [&](Engine& engine) {
    if (width) *width = engine.script.screenWidth;
    if (height) *height = engine.script.screenHeight;
    return engine.script.screenHeight;
  });
}

void* TorvGetDestDC(void) {
  return withEngine<void*>(nullptr, [](Engine& engine) { return static_cast<void*>(&engine.screenSurface); });
}

void* TorvGetSrcDC(void) {
  return withEngine<void*>(nullptr, [](Engine& engine) { return static_cast<void*>(&engine.graphics.scene); });
}

void TorvRefreshWindow(void) {
  withEngine([](Engine& engine) { graphics::paintWindow(engine); });
}

int32_t TorvDoEvents(void) {
  // Checked first because withEngine would skip the pumping without saying why; the 1 tells the
  // plug-in that the game is ending.
  if (torvane::plugin::callbackEngine && torvane::plugin::callbackEngine->plugins.pending) return 1;
  withEngine([](Engine& engine) {
    // Handles messages until pumpOne reports no more, without sleeping, so a plug-in can call this
    // from its own loop.
    while (torvane::loop::pumpOne(engine, torvane::loop::PumpSleep::No)) {
    }
  });
  // Looked at again, since the pumping itself may have thrown and left an exception pending.
  Engine* engine = torvane::plugin::callbackEngine;
  return engine && engine->plugins.pending ? 1 : 0;
}

void TorvGetFontType(char* faceName, int32_t* index) {
  withEngine([&](Engine& engine) {
    const std::string& face = torvane::plugin::currentFace(engine);
    if (faceName) torvane::plugin::copyBounded(faceName, face);
    // The installed fonts are the font menu's list, enumerated when the game started.
    const auto& menu = engine.host.menu;
    const auto fonts = menu.fontList.begin();
    auto found = std::find(fonts, fonts + menu.fontCount, face);
    // The index counts from 0 in the menu's list. A face missing from that list leaves the
    // plug-in's value untouched, so it should be set before the call.
    if (index && found != fonts + menu.fontCount) *index = static_cast<int32_t>(found - fonts);
  });
}

// Gives the place of a file rather than its bytes: the archive's path, then position and size as
// 32-bit numbers. On 0 no output is written; on 1 each output that is not null is filled.
int32_t TVAGetFile(const char* name, char* archivePath, int32_t* offset, int32_t* length) {
  return withEngine(0, [&](Engine& engine) {
    if (!name) return 0;
    auto found = torvane::archive::tvaGetFile(engine, name);
    if (!found) return 0;
    if (archivePath) torvane::plugin::copyBounded(archivePath, found->archivePath);
    if (offset) *offset = static_cast<int32_t>(found->position);
    if (length) *length = static_cast<int32_t>(found->size);
    return 1;
  });
}

void AllocDIB(TorvDIB* dib, const char* specification) {
  if (!dib) return;
  *dib = TorvDIB{0, 0, 0, nullptr};
  withEngine([&](Engine& engine) {
    if (!specification) return;
    graphics::Surface picture;
    // A ScriptError is caught here so that it does not become pending and end the game; other
    // exceptions still reach withEngine.
    try {
      if (!graphics::load_image(engine, picture, specification)) return;
    } catch (const torvane::script::ScriptError&) {
      // A picture that cannot be loaded is the four zeros the plug-in looks for.
      return;
    }
    size_t paletteBytes = picture.palette.size();
    // Palette and pixels share one block, so FreeDIB needs a single free. With 1024 palette bytes,
    // for example, the pixels start at bits + 1024; without a palette they start at bits.
    auto* bits = static_cast<uint8_t*>(std::malloc(paletteBytes + picture.pixels.size()));
    if (!bits) return;
    if (paletteBytes > 0) std::memcpy(bits, picture.palette.data(), paletteBytes);
    std::memcpy(bits + paletteBytes, picture.pixels.data(), picture.pixels.size());
    *dib = TorvDIB{picture.width, picture.height, picture.palette_size, bits};
  });
}

void FreeDIB(TorvDIB* dib) {
  if (!dib) return;
  std::free(dib->bits);
  // A second FreeDIB on the same structure then frees null, which does nothing. No engine is
  // needed, so memory can be released while an end is pending.
  dib->bits = nullptr;
}

int32_t GetSpriteData(int32_t number, int32_t* width, int32_t* height, int32_t* cellCount) {
  return withEngine(0, [&](Engine& engine) {
    graphics::SpriteSlot* sprite = graphics::spriteAt(engine, number);
    if (!sprite) return 0;
    const graphics::Surface& surface = sprite->surface;
    // The width of a single cell, not of the whole sheet.
    if (width) *width = graphics::cell_width(surface);
    if (height) *height = surface.height;
    if (cellCount) *cellCount = surface.cell_count;
    return surface.cell_count;
  });
}

void BltSpriteTo(void* context, int32_t number) {
  withEngine([&](Engine& engine) {
    graphics::SpriteSlot* sprite = graphics::spriteAt(engine, number);
    graphics::Surface* target = torvane::plugin::contextSurface(engine, context);
    // The whole sheet with its cells is copied to the top-left corner; an unknown sprite or
    // context copies nothing.
    if (sprite && target) torvane::plugin::copyWhole(sprite->surface, *target);
  });
}

void BltBGTo(void* context) {
  withEngine([&](Engine& engine) {
    if (graphics::Surface* target = torvane::plugin::contextSurface(engine, context))
      torvane::plugin::copyWhole(engine.graphics.background, *target);
  });
}

void RenderSprite(int32_t number, int32_t cell, int32_t alpha, int32_t x, int32_t y) {
  withEngine([&](Engine& engine) {
    graphics::SpriteSlot* sprite = graphics::spriteAt(engine, number);
    if (!sprite) return;
    graphics::Surface& surface = sprite->surface;
    // Cell and alpha are stored in the sprite's own surface and stay set after the call.
    surface.cell = cell;
    surface.alpha = alpha;
    // The clip is one cell in size and starts at the drawing position.
    graphics::ClipRect clip = graphics::clipOfSize(x, y, graphics::cell_width(surface), surface.height);
    graphics::draw_sprite(surface, engine.graphics.scene, clip, x, y);
  });
}

void DrawClear(void) {
  // Blackens the surface TorvGetDestDC hands out, not the scene that RenderSprite draws into.
  withEngine([](Engine& engine) { graphics::fill(engine.screenSurface, 0, 0, 0); });
}

void DrawFill(int32_t red, int32_t green, int32_t blue) {
  withEngine([&](Engine& engine) { graphics::drawFill(engine, red, green, blue); });
}

void DrawBG(void) {
  withEngine([](Engine& engine) { graphics::drawBackgroundOnScreen(engine); });
}

void DrawBG2(int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t angle) {
  withEngine([&](Engine& engine) { graphics::drawBackgroundTurned(engine, {cx, cy, sx, sy, angle}); });
}

void DrawSP(int32_t number, int32_t cell, int32_t alpha, int32_t x, int32_t y) {
  // Unlike RenderSprite, this passes cell and alpha on as arguments and leaves looking up the
  // sprite number to drawSpriteCell.
  withEngine([&](Engine& engine) { graphics::drawSpriteCell(engine, number, cell, alpha, x, y); });
}

void DrawSP2(int32_t number, int32_t cell, int32_t alpha, int32_t cx, int32_t cy, int32_t sx, int32_t sy,
             int32_t angle) {
  withEngine([&](Engine& engine) {
    graphics::drawSpriteTurned(engine, number, cell, alpha, {cx, cy, sx, sy, angle}, graphics::KeptAlpha::Clamped);
  });
}

}  // extern "C"
