#include "platform/sdl/sdl_platform.h"

#include "base/interface_words.h"
#include "base/cp932.h"
#include "base/exit_status.h"
#include "base/warnings.h"
#include "platform/forked_helper.h"
#include "platform/speechd_speech.h"
#include "platform/stop_signals.h"
#include "platform/user_config.h"
#include "platform/viewport.h"
#include "platform/sdl/debug_window.h"
#include "platform/sdl/imgui_layer.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace torvane::platform {
namespace {

// The characters typed by keys that produce no SDL text event.
uint32_t controlCharacterOf(int virtualKey) {
  // pollMessages sends the result as a Char message right after the KeyDown; 0 means that no such
  // message follows.
  switch (virtualKey) {
    case key::Return: return 0x0D;
    case key::Escape: return 0x1B;
    case key::Tab: return 0x09;
    case key::Back: return 0x08;
    default: return 0;
  }
}

// Looks the key up in SDL's key state table, which is indexed by scancode. Letters, 1 to 9 and F1
// to F12 run in the same order on both sides, so an offset is enough: 'C' becomes SDL_SCANCODE_A +
// 2. A key with a left and a right twin is held when either is down, and an unlisted code is never
// held.
bool isVirtualKeyHeld(const Uint8* state, int virtualKey) {
  auto held = [&](SDL_Scancode code) { return state[code] != 0; };
  if (virtualKey >= 'A' && virtualKey <= 'Z') return held(static_cast<SDL_Scancode>(SDL_SCANCODE_A + virtualKey - 'A'));
  if (virtualKey >= '1' && virtualKey <= '9') return held(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + virtualKey - '1'));
  // SDL places the scancode of 0 after that of 9, so counting from SDL_SCANCODE_1 cannot reach it.
  if (virtualKey == '0') return held(SDL_SCANCODE_0);
  if (virtualKey >= key::F1 && virtualKey <= key::F12)
    return held(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + virtualKey - key::F1));
  switch (virtualKey) {
    case key::Back: return held(SDL_SCANCODE_BACKSPACE);
    case key::Tab: return held(SDL_SCANCODE_TAB);
    case key::Return: return held(SDL_SCANCODE_RETURN) || held(SDL_SCANCODE_KP_ENTER);
    case key::Shift: return held(SDL_SCANCODE_LSHIFT) || held(SDL_SCANCODE_RSHIFT);
    case key::Control: return held(SDL_SCANCODE_LCTRL) || held(SDL_SCANCODE_RCTRL);
    case key::Alt: return held(SDL_SCANCODE_LALT) || held(SDL_SCANCODE_RALT);
    case key::Escape: return held(SDL_SCANCODE_ESCAPE);
    case key::Space: return held(SDL_SCANCODE_SPACE);
    case key::PageUp: return held(SDL_SCANCODE_PAGEUP);
    case key::PageDown: return held(SDL_SCANCODE_PAGEDOWN);
    case key::End: return held(SDL_SCANCODE_END);
    case key::Home: return held(SDL_SCANCODE_HOME);
    case key::Left: return held(SDL_SCANCODE_LEFT);
    case key::Up: return held(SDL_SCANCODE_UP);
    case key::Right: return held(SDL_SCANCODE_RIGHT);
    case key::Down: return held(SDL_SCANCODE_DOWN);
    case key::Insert: return held(SDL_SCANCODE_INSERT);
    case key::Delete: return held(SDL_SCANCODE_DELETE);
    default: return false;
  }
}


// An OpenGL renderer that draws on the processor (Mesa's llvmpipe, softpipe or swrast, as under
// Xvfb) costs far more a frame than SDL's own software renderer.
bool rendersOnTheProcessor(SDL_Renderer* renderer) {
  // The prefix also matches SDL's OpenGL ES renderers. Any doubt answers false, here as below when
  // the driver's name cannot be read, and createWindow then keeps the accelerated renderer.
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  // Looked up through SDL at run time, so nothing here links to OpenGL. The call needs a current
  // context, which creating the OpenGL renderer has just provided.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string text(reinterpret_cast<const char*>(name));
  return text.find("llvmpipe") != std::string::npos || text.find("softpipe") != std::string::npos ||
         text.find("Software Rasterizer") != std::string::npos || text.find("swrast") != std::string::npos;
}

// Hardware OpenGL needs a graphics device the process can open. Without one (a virtual X server,
// a machine without a graphics card) OpenGL could only draw on the processor, and merely trying
// it maps Mesa's compiler for good: some 80 MB that the software renderer never needs.
bool mayHaveGraphicsDevice() {
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return true;  // the player's choice stands
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if ((name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) && ::access(entry.path().c_str(), R_OK | W_OK) == 0)
      return true;
  }
  return ::access("/dev/nvidia0", R_OK | W_OK) == 0;
}

// The hint has to be set before the renderer is created, because that is when the window's surface
// is set up. A null result makes createWindow throw.
SDL_Renderer* createSoftwareRenderer(SDL_Window* window) {
  // Straight into the window's own shared-memory image, not through OpenGL again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

// SDL's codes for letters are the lower-case characters, so SDLK_c gives 'A' + 2 = 'C'. Left and
// right modifiers fold into one key. A key with no counterpart, keypad digits included, gives 0,
// and pollMessages sends no key message for it.
int virtualKeyOf(int32_t code) {
  if (code >= SDLK_a && code <= SDLK_z) return 'A' + (code - SDLK_a);
  if (code >= SDLK_0 && code <= SDLK_9) return '0' + (code - SDLK_0);
  if (code >= SDLK_F1 && code <= SDLK_F12) return key::F1 + (code - SDLK_F1);
  switch (code) {
    case SDLK_BACKSPACE: return key::Back;
    case SDLK_TAB: return key::Tab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return key::Return;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return key::Shift;
    case SDLK_LCTRL: case SDLK_RCTRL: return key::Control;
    case SDLK_LALT: case SDLK_RALT: return key::Alt;
    case SDLK_ESCAPE: return key::Escape;
    case SDLK_SPACE: return key::Space;
    case SDLK_PAGEUP: return key::PageUp;
    case SDLK_PAGEDOWN: return key::PageDown;
    case SDLK_END: return key::End;
    case SDLK_HOME: return key::Home;
    case SDLK_LEFT: return key::Left;
    case SDLK_UP: return key::Up;
    case SDLK_RIGHT: return key::Right;
    case SDLK_DOWN: return key::Down;
    case SDLK_INSERT: return key::Insert;
    case SDLK_DELETE: return key::Delete;
    default: return 0;
  }
}

// Events that belong to no window give 0. SDL numbers its windows from 1, so 0 never matches the
// debug window.
uint32_t eventWindowId(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    case SDL_KEYDOWN: case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_TEXTEDITING: return event.edit.windowID;
    default: return 0;
  }
}

// True makes pollMessages keep this key-up from the game. A key-down is never held back here, but
// it clears what takenKeys_ still holds for that key, so an older press cannot swallow the release
// of the new one.
bool SdlPlatform::isTakenKeyRelease(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
  const int virtualKey = virtualKeyOf(event.key.keysym.sym);
  if (event.type == SDL_KEYUP) return takenKeys_.release(virtualKey);
  takenKeys_.forget(virtualKey);
  return false;
}

void SdlPlatform::openDebugWindow(int belowTop) {
  if (debugWindow_) return;
  try {
    debugWindow_ = std::make_unique<DebugWindow>(window_, belowTop);
  } catch (const std::runtime_error& error) {
    // An author's aid the display cannot give is reported and left out; the game goes on.
    base::warnPlain(error.what());
  }
}

// The text is stored first and drawn only if a redraw is due; otherwise the redraw at the end of
// pollMessages picks it up.
void SdlPlatform::setDebugLog(std::string_view utf8) {
  if (!debugWindow_) return;
  debugWindow_->setLog(utf8);
  debugWindow_->redrawIfDue(milliseconds());
}

bool SdlPlatform::debugStepChecked() { return debugWindow_ && debugWindow_->stepChecked(); }

SdlPlatform::SdlPlatform(TimeLimit timeLimit) : timeLimit_(timeLimit), startNanoseconds_(monotonicNanoseconds()) {
  // SDL would turn SIGINT and SIGTERM into a quit event, which asks "終了しますか？"; the engine
  // catches them itself and ends without asking.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw base::StartFailure(std::string("cannot open the display: ") + SDL_GetError());
  // Controllers already plugged in arrive as device-added events, as later ones do.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    base::warnPlain(std::string("no game controllers: ") + SDL_GetError());
}

// Tears down in reverse order of dependence: users of the renderer first, then texture, renderer
// and window, with SDL_Quit last. The null checks cover a platform whose createWindow never ran or
// failed halfway.
SdlPlatform::~SdlPlatform() {
  debugWindow_.reset();
  // Joins the sound worker and detaches the mixing callback, so neither can still be running when
  // the mixer closes on the next line.
  audio_.stop();
  closeMixer();
  if (cursor_) SDL_FreeCursor(cursor_);
  closeControllers();
  imgui_.reset();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

// The sound worker calls this clock on its own thread for as long as it runs, so the platform must
// outlive it; the destructor's audio_.stop() sees to that.
void SdlPlatform::startAudio(AudioSource& source) {
  audio_.start(source, [this] { return milliseconds(); });
}

void SdlPlatform::createWindow(int width, int height) {
  // High density: the drawable gets the screen's own pixels, so a window sized in window
  // coordinates shows the game at a whole multiple, sharp, instead of blown up by the compositor.
  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) throw base::StartFailure(std::string("cannot create the window: ") + SDL_GetError());
  // No vertical sync: the engine presents after every character and effect step, and waiting for
  // the display each time would slow text, skipping and effects to the refresh rate. Presents are
  // spaced out instead (showPendingFrame).
  renderer_ = mayHaveGraphicsDevice() ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (renderer_ && rendersOnTheProcessor(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (!renderer_) {
    renderer_ = createSoftwareRenderer(window_);
    softwareRenderer_ = renderer_ != nullptr;
  }
  if (!renderer_) throw base::StartFailure(std::string("cannot create a renderer: ") + SDL_GetError());
  sizeWindowForGame(width, height);
  recreateTexture(width, height);
}

void SdlPlatform::sizeWindowForGame(int width, int height) {
  int scale = windowScale_;
  SDL_Rect usable{};
  int display = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) == 0) {
    scale = fittingScale(windowScale_, usable.w, usable.h, width, height);
    if (scale != windowScale_ && !warnedAboutScale_) {
      base::warnPlain("a window " + std::to_string(windowScale_) + " times the game does not fit the screen; using " +
                      std::to_string(scale));
      warnedAboutScale_ = true;
    }
  }
  // Half the game size at least, so the picture never collapses.
  SDL_SetWindowMinimumSize(window_, std::max(1, width / 2), std::max(1, height / 2));
  if (isFullScreen()) return;
  SDL_SetWindowSize(window_, width * scale, height * scale + menuStripHeight());
  placementKeeper_.stop();
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void SdlPlatform::recreateTexture(int width, int height) {
  if (texture_) SDL_DestroyTexture(texture_);
  gameWidth_ = width;
  gameHeight_ = height;
  // Four bytes a pixel: the renderers copy it without converting each pixel on every frame.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture_) throw base::StartFailure(std::string("cannot create the screen texture: ") + SDL_GetError());
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    std::memset(pixels, 0, static_cast<size_t>(pitch) * height);
    SDL_UnlockTexture(texture_);
  }
}

void SdlPlatform::resizeWindow(int width, int height) {
  sizeWindowForGame(width, height);
  recreateTexture(width, height);
}

void SdlPlatform::showWindow() {
  SDL_ShowWindow(window_);
  shown_ = true;
  // The window manager has framed the window now: see where that put it.
  if (placementKeeper_.keeping()) {
    SDL_PumpEvents();
    followPlacement();
  }
  redrawLastFrame();
}

void SdlPlatform::hideWindow() {
  SDL_HideWindow(window_);
  shown_ = false;
}

// The view need not end in a zero byte, which SDL's C string must, hence the copy.
void SdlPlatform::setWindowTitle(std::string_view utf8) { SDL_SetWindowTitle(window_, std::string(utf8).c_str()); }

void SdlPlatform::present(const FrameView& frame) {
  const SDL_Rect whole{0, 0, frame.width, frame.height};
  SDL_Rect area = whole;
  // The new texture is black, so area stays the whole frame here, whatever frame.changed says.
  if (frame.width != gameWidth_ || frame.height != gameHeight_) {
    recreateTexture(frame.width, frame.height);
  } else if (frame.changed) {
    const FrameArea& changed = *frame.changed;
    // The edges of a FrameArea are inclusive: left 10 and right 19 make a width of 10.
    area = {changed.left, changed.top, changed.right - changed.left + 1, changed.bottom - changed.top + 1};
  }
  // Clips the area to the frame, so the copy below cannot leave the pixel buffer; an area with
  // nothing inside uploads nothing.
  if (!SDL_IntersectRect(&area, &whole, &area)) return;
  void* pixels = nullptr;
  int pitch = 0;
  // The pointer returned is the corner of the locked area, so target rows count from 0 while
  // source rows add area.y and area.x. Locked pixels are write-only and may hold garbage, so the
  // loop fills every one.
  if (SDL_LockTexture(texture_, &area, &pixels, &pitch) != 0) return;
  // The frame is bottom-up BGR; the texture is top-down XRGB.
  for (int row = 0; row < area.h; ++row) {
    // For a frame 480 high and area.y 10, the first row copied is stored row 480 - 1 - 10 = 469.
    const uint8_t* source =
        frame.pixels + static_cast<size_t>(frame.height - 1 - (area.y + row)) * frame.stride + area.x * 3;
    auto* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<size_t>(row) * pitch);
    // Bytes 0x10, 0x20, 0x30 become 0x00302010: blue lowest, red third, and the unused top byte
    // zero.
    for (int x = 0; x < area.w; ++x, source += 3)
      target[x] = source[0] | (static_cast<uint32_t>(source[1]) << 8) | (static_cast<uint32_t>(source[2]) << 16);
  }
  SDL_UnlockTexture(texture_);
  const bool partial = frame.changed && frame.width == gameWidth_ && frame.height == gameHeight_;
  const FrameArea uploaded{area.x, area.y, area.x + area.w - 1, area.y + area.h - 1};
  // The first upload since the last draw starts a new area, and later ones widen it to the box
  // around both: columns 0 to 9 and 20 to 29 give 0 to 29. A whole-frame request stays in force
  // until something is drawn.
  if (!framePending_) {
    pendingArea_ = uploaded;
    wholeFramePending_ = !partial;
  } else {
    pendingArea_ = {std::min(pendingArea_.left, uploaded.left), std::min(pendingArea_.top, uploaded.top),
                    std::max(pendingArea_.right, uploaded.right), std::max(pendingArea_.bottom, uploaded.bottom)};
    wholeFramePending_ = wholeFramePending_ || !partial;
  }
  framePending_ = true;
  showPendingFrame();
}

// Does nothing until the interval is over; the frame stays pending and a later call shows it, with
// all uploads made in between. The partial redraw is tried first, and the full one covers its
// refusals.
void SdlPlatform::showPendingFrame() {
  if (!framePending_ || milliseconds() - lastPresent_ < kPresentInterval) return;
  if (!wholeFramePending_ && redrawChangedArea()) return;
  redrawLastFrame();
}

bool SdlPlatform::redrawChangedArea() {
  // Only the software renderer draws straight into the window's image, which keeps the rest of
  // the last frame (and the menu strip) as they were; an open menu may cover anything, and so
  // may the bar over a full-screen picture.
  const bool barOverPicture = menuStrip_ == MenuStrip::Shown && isFullScreen();
  if (!softwareRenderer_ || !shown_ || menuActive_ || barOverPicture || gameWidth_ <= 0) return false;
  const Presentation shown = presentation();
  const int scale = shown.wholeScale();
  if (scale == 0) return false;
  const Viewport& viewport = shown.picture();
  const SDL_Rect source{pendingArea_.left, pendingArea_.top, pendingArea_.right - pendingArea_.left + 1,
                        pendingArea_.bottom - pendingArea_.top + 1};
  SDL_Rect target{viewport.x + source.x * scale, viewport.y + source.y * scale, source.w * scale, source.h * scale};
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_RenderCopy(renderer_, texture_, &source, &target);
  SDL_RenderFlush(renderer_);
  if (SDL_UpdateWindowSurfaceRects(window_, &target, 1) != 0) return false;
  lastPresent_ = milliseconds();
  framePending_ = false;
  return true;
}

void SdlPlatform::redrawLastFrame() {
  lastPresent_ = milliseconds();
  framePending_ = false;
  if (menuFramesDue_ > 0) --menuFramesDue_;
  if (!shown_) return;
  const Viewport viewport = presentation().picture();
  // Whole factors keep the pixels sharp; any other size is smoothed rather than uneven.
  SDL_SetTextureScaleMode(texture_, viewport.integerScale ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect target{viewport.x, viewport.y, viewport.width, viewport.height};
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  if (menuStrip_ == MenuStrip::Shown) drawMenuBar();
  SDL_RenderPresent(renderer_);
}

void SdlPlatform::mapToGame(int windowX, int windowY, Message& message) const {
  // Mouse events come in window coordinates, which differ from renderer pixels on scaled displays.
  const GamePoint point = presentation().toGame(windowX, windowY);
  message.x = point.x;
  message.y = point.y;
}

bool SdlPlatform::setFullScreen(bool on) {
  if (on == isFullScreen()) return true;
  std::optional<WindowPlacement> windowed = windowPlacement();
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  if (on) {
    placementKeeper_.stop();
    placementBeforeFullScreen_ = windowed;
  } else {
    showPointer();
    if (placementBeforeFullScreen_) setWindowPlacement(*placementBeforeFullScreen_);
    else SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    placementBeforeFullScreen_.reset();
  }
  redrawLastFrame();
  return true;
}

// Empty before the window is first shown and while it is hidden. In full screen the answer is the
// placement to return to, not the current size.
std::optional<WindowPlacement> SdlPlatform::windowPlacement() const {
  if (!window_ || !shown_) return std::nullopt;
  if (isFullScreen()) return placementBeforeFullScreen_;
  WindowPlacement placement;
  SDL_GetWindowPosition(window_, &placement.x, &placement.y);
  SDL_GetWindowSize(window_, &placement.width, &placement.height);
  // The menu strip comes and goes with the game's menu; the place of the game area is what stays.
  placement.height = std::max(1, placement.height - menuStripHeight());
  return placement;
}

void SdlPlatform::setWindowPlacement(const WindowPlacement& placement) {
  if (!window_ || placement.width <= 0 || placement.height <= 0) return;
  if (isFullScreen()) {
    placementBeforeFullScreen_ = placement;
    return;
  }
  // A window is put back only where enough of it shows on a screen to be taken by its title.
  constexpr int kVisibleWidth = 64, kVisibleHeight = 32;
  SDL_Rect wanted{placement.x, placement.y, placement.width, placement.height + menuStripHeight()};
  bool onScreen = false;
  for (int display = 0; display < SDL_GetNumVideoDisplays() && !onScreen; ++display) {
    SDL_Rect bounds{}, common{};
    if (SDL_GetDisplayBounds(display, &bounds) != 0 || !SDL_IntersectRect(&wanted, &bounds, &common)) continue;
    onScreen = common.w >= std::min(kVisibleWidth, wanted.w) && common.h >= std::min(kVisibleHeight, wanted.h) &&
               common.y == wanted.y;
  }
  SDL_SetWindowSize(window_, placement.width, placement.height + menuStripHeight());
  if (!onScreen) {
    placementKeeper_.stop();
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return;
  }
  const WindowPoint asked = placementKeeper_.want({placement.x, placement.y}, milliseconds());
  SDL_SetWindowPosition(window_, asked.x, asked.y);
  if (shown_) followPlacement();
}

void SdlPlatform::followPlacement() {
  if (isFullScreen()) {
    placementKeeper_.stop();
    return;
  }
  WindowPoint where;
  SDL_GetWindowPosition(window_, &where.x, &where.y);
  while (const std::optional<WindowPoint> next = placementKeeper_.landed(where, milliseconds())) {
    SDL_SetWindowPosition(window_, next->x, next->y);
    SDL_GetWindowPosition(window_, &where.x, &where.y);
  }
}

// Only the height changes, and a negative count shrinks the window.
void SdlPlatform::growByStrip(int pixels) {
  if (isFullScreen()) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  SDL_SetWindowSize(window_, width, std::max(1, height + pixels));
}

void SdlPlatform::hidePointerUntilMoved() {
  SDL_ShowCursor(SDL_DISABLE);
  pointerHidden_ = true;
}

// Called on every mouse motion, so the flag avoids needless calls to SDL. Leaving full screen also
// comes here.
void SdlPlatform::showPointer() {
  if (!pointerHidden_) return;
  SDL_ShowCursor(SDL_ENABLE);
  pointerHidden_ = false;
}

std::optional<std::filesystem::path> SdlPlatform::savePicture(const std::vector<uint8_t>& png,
                                                              std::string_view baseName, std::string& failure) {
  return writeNewPicture(png, baseName, failure);
}

// SDL's desktop full-screen flag contains this bit, so the test covers the mode setFullScreen
// uses.
bool SdlPlatform::isFullScreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlPlatform::minimizeWindow() {
  if (isFullScreen()) SDL_SetWindowFullscreen(window_, 0);
  SDL_MinimizeWindow(window_);
}

// The surface borrows the caller's pixels without copying them and is freed as soon as the cursor
// is made, so the const_cast lets nothing write to them.
void SdlPlatform::setCursorImage(const uint8_t* rgba, int width, int height, int hotX, int hotY) {
  SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                          SDL_PIXELFORMAT_RGBA32);
  if (!image) return;
  SDL_Cursor* cursor = SDL_CreateColorCursor(image, hotX, hotY);
  SDL_FreeSurface(image);
  // A pointer the system cannot make leaves the one in use.
  if (!cursor) return;
  // The new pointer is set before the old one is freed, so SDL never has to drop a pointer in use.
  SDL_SetCursor(cursor);
  if (cursor_) SDL_FreeCursor(cursor_);
  cursor_ = cursor;
}

void SdlPlatform::setStandardCursor() {
  SDL_SetCursor(SDL_GetDefaultCursor());
  if (cursor_) SDL_FreeCursor(cursor_);
  cursor_ = nullptr;
}

// Does the checks of pollMessages without reading events, and measures the limit by real time.
void SdlPlatform::checkRunEnd() {
  audio_.openDeviceIfWanted();
  checkStopSignal();
  timeLimit_.checkRealTime();
}

void SdlPlatform::pollMessages(MessageQueue& queue, bool, bool) {
  audio_.openDeviceIfWanted();
  checkStopSignal();
  timeLimit_.check(milliseconds());
  showPendingFrame();
  SDL_Event event;
  bool menuEvents = false;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_MOUSEMOTION) showPointer();
    if (debugWindow_ && eventWindowId(event) == debugWindow_->windowId()) {
      if (!debugWindow_->processEvent(event)) debugWindow_.reset();
      continue;
    }
    if (isTakenKeyRelease(event)) {
      if (imgui_) imgui_->processEvent(event);
      continue;
    }
    if (menuStrip_ == MenuStrip::Shown && imgui_) {
      imgui_->processEvent(event);
      menuEvents = true;
      if (menuTakesEvent(event)) continue;
    }
    Message message;
    switch (event.type) {
      case SDL_QUIT:
        message.kind = MessageKind::Close;
        queue.push_back(message);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          message.kind = MessageKind::Close;
          queue.push_back(message);
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // The window's picture is gone or of another size: all of it is drawn again at once,
          // at the new scale, before a part that changed could go up alone beside old content.
          redrawLastFrame();
          message.kind = MessageKind::Paint;
          queue.push_back(message);
        } else if (event.window.event == SDL_WINDOWEVENT_MOVED) {
          if (placementKeeper_.keeping()) followPlacement();
        } else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
          message.kind = MessageKind::Restored;
          queue.push_back(message);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                   event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          message.kind = event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ? MessageKind::FocusLost
                                                                          : MessageKind::FocusGained;
          queue.push_back(message);
        }
        break;
      case SDL_MOUSEMOTION:
        message.kind = MessageKind::MouseMove;
        mapToGame(event.motion.x, event.motion.y, message);
        lastPointer_ = {message.x, message.y};
        queue.push_back(message);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (event.button.button == SDL_BUTTON_LEFT) {
          message.kind = down ? MessageKind::LeftButtonDown : MessageKind::LeftButtonUp;
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
          message.kind = down ? MessageKind::RightButtonDown : MessageKind::RightButtonUp;
        } else {
          break;
        }
        mapToGame(event.button.x, event.button.y, message);
        lastPointer_ = {message.x, message.y};
        queue.push_back(message);
        break;
      }
      case SDL_MOUSEWHEEL:
        if (event.wheel.y == 0) break;
        message.kind = MessageKind::MouseWheel;
        message.wheelDelta = (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y) * 120;
        queue.push_back(message);
        break;
      case SDL_TEXTEDITING:
        if (textFieldActive_) composing_ = event.edit.text[0] != '\0';
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        int virtualKey = virtualKeyOf(event.key.keysym.sym);
        if (event.type == SDL_KEYDOWN) noteControlShortcut(virtualKey, event.key.repeat != 0, event.key.keysym.mod);
        // While the input method composes, Return, Escape and the editing keys are its own.
        if (!virtualKey || composing_) break;
        message.kind = event.type == SDL_KEYDOWN ? MessageKind::KeyDown : MessageKind::KeyUp;
        message.virtualKey = virtualKey;
        message.withAlt = (event.key.keysym.mod & KMOD_ALT) != 0 && virtualKey != key::Alt;
        queue.push_back(message);
        // With Alt held a key is a system key and types nothing.
        if (event.type == SDL_KEYDOWN && !message.withAlt) {
          if (uint32_t character = controlCharacterOf(virtualKey)) {
            Message typed;
            typed.kind = MessageKind::Char;
            typed.character = character;
            queue.push_back(typed);
          }
        }
        break;
      }
      case SDL_TEXTINPUT:
        composing_ = false;
        if ((SDL_GetModState() & KMOD_ALT) == 0) pushTypedCharacters(base::utf8ToScript(event.text.text), queue);
        break;
      default:
        gamepadEvent(event, queue);
        break;
    }
  }
  gamepad_.repeat(milliseconds(), queue);
  // The bar answers the pointer between the engine's own frames.
  // (An event that came too soon after the last frame is drawn on the next beat: the pointer's
  // highlight must not wait for the game's next frame.)
  if (menuStrip_ == MenuStrip::Shown && menuEvents) menuFramesDue_ = kMenuSettleFrames;
  if (menuFramesDue_ > 0 && milliseconds() - lastPresent_ >= kPresentInterval) redrawLastFrame();
  if (debugWindow_) debugWindow_->redrawIfDue(milliseconds());
  for (int commandId : chosenCommands_) {
    Message command;
    command.kind = MessageKind::Command;
    command.commandId = commandId;
    queue.push_back(command);
  }
  chosenCommands_.clear();
}

void SdlPlatform::beginTextField(int left, int top, int width, int height) {
  textFieldActive_ = true;
  composing_ = false;
  SDL_StartTextInput();
  // The input method places its candidates in window coordinates.
  const Presentation shown = presentation();
  const WindowPoint topLeft = shown.cornerOf(left, top);
  // Both corners are mapped and then subtracted, so the size is scaled as well: at scale 2 a field
  // 100 wide becomes 200.
  const WindowPoint bottomRight = shown.cornerOf(left + width, top + height);
  SDL_Rect area{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
  SDL_SetTextInputRect(&area);
}

// Clearing composing_ matters, since pollMessages withholds all key messages while it is set.
// SDL's text input stays on, so typed characters still arrive.
void SdlPlatform::endTextField() {
  textFieldActive_ = false;
  composing_ = false;
}

// Wraps to 0 after about 49.7 days. Unsigned subtraction of two readings still gives the time
// between them across the wrap.
uint32_t SdlPlatform::milliseconds() {
  return static_cast<uint32_t>((monotonicNanoseconds() - startNanoseconds_) / 1000000);
}

// A held frame is tried once, after the delay, so a long sleep holds it back for its whole length.
void SdlPlatform::sleep(uint32_t milliseconds) {
  audio_.openDeviceIfWanted();
  SDL_Delay(milliseconds);
  showPendingFrame();
  checkStopSignal();
  timeLimit_.check(this->milliseconds());
}

void SdlPlatform::waitForInput(uint32_t milliseconds) {
  uint32_t longest = kLongestWait;
  // A frame held back, a bar settling after its events and the debug window's log are drawn on
  // their own beat; an open menu that nothing happens to waits like the game.
  if (framePending_ || menuFramesDue_ > 0 || debugWindow_) longest = kPresentInterval;
  // The time limit ends the run on time.
  if (const std::optional<uint32_t> limit = timeLimit_.limit()) {
    const uint32_t now = this->milliseconds();
    longest = std::min(longest, (*limit > now ? *limit - now : 0) + 1);
  }
  audio_.openDeviceIfWanted();
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(milliseconds, longest)));
  showPendingFrame();
  checkStopSignal();
  timeLimit_.check(this->milliseconds());
}

GamePoint SdlPlatform::pointerPosition() {
  int windowX = 0, windowY = 0;
  SDL_GetMouseState(&windowX, &windowY);
  Message position;
  mapToGame(windowX, windowY, position);
  return {position.x, position.y};
}

// lastPointer_ is set at once because the motion event of the warp is only read by a later
// pollMessages.
void SdlPlatform::warpPointer(int x, int y) {
  if (gameWidth_ <= 0 || gameHeight_ <= 0) return;
  lastPointer_ = {x, y};
  // The middle of the game pixel, so that mapping back gives the same pixel.
  const WindowPoint target = presentation().middleOf(x, y);
  SDL_WarpMouseInWindow(window_, target.x, target.y);
}

// Without the keyboard focus nothing counts as held, not even a gamepad button mapped to the key.
// The same goes while menuKeys_ is active and for keys in takenKeys_.
bool SdlPlatform::isKeyHeld(int virtualKey) {
  if (SDL_GetKeyboardFocus() != window_) return false;
  if (menuKeys_.active() || takenKeys_.holds(virtualKey)) return false;
  return isVirtualKeyHeld(SDL_GetKeyboardState(nullptr), virtualKey) || gamepad_.isKeyHeld(virtualKey);
}

bool SdlPlatform::isSkipButtonHeld() {
  return SDL_GetKeyboardFocus() == window_ && !menuKeys_.active() && gamepad_.skipHeld();
}

// Only the first press of Control starts the clock; auto-repeat and the second Control key leave
// it alone. A letter or digit pressed with Control marks the whole hold as a shortcut.
void SdlPlatform::noteControlShortcut(int virtualKey, bool repeat, uint16_t modifiers) {
  if (virtualKey == key::Control && !repeat && !controlDownAt_) {
    controlDownAt_ = milliseconds();
    controlForShortcut_ = false;
  }
  const bool letterOrDigit = (virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9');
  if (letterOrDigit && (modifiers & KMOD_CTRL) != 0) controlForShortcut_ = true;
}

// Gives the time until a held Control counts: the full grace at first, then less, and 0 from
// kShortcutGraceMs on. It is empty when Control is up or serves a shortcut. Seeing the key up also
// resets both fields, so the next hold starts afresh.
std::optional<uint32_t> SdlPlatform::controlCountsIn() {
  if (!isKeyHeld(key::Control)) {
    controlDownAt_.reset();
    controlForShortcut_ = false;
    return std::nullopt;
  }
  const uint32_t now = milliseconds();
  if (!controlDownAt_) controlDownAt_ = now;  // held already when the window got the keyboard
  if (controlForShortcut_) return std::nullopt;
  const uint32_t held = now - *controlDownAt_;
  return held >= kShortcutGraceMs ? 0 : kShortcutGraceMs - held;
}

// An empty result does not equal 0, so a released key and a shortcut both give false.
bool SdlPlatform::isControlHeldAlone() { return controlCountsIn() == 0u; }

// Reports only a change still to come: once Control counts, or cannot count, there is nothing to
// wait for.
std::optional<uint32_t> SdlPlatform::quietMilliseconds(bool, bool) {
  const std::optional<uint32_t> counts = controlCountsIn();
  if (counts && *counts > 0) return counts;
  return std::nullopt;
}

void SdlPlatform::setClipboardText(std::string_view utf8) {
  if (SDL_SetClipboardText(std::string(utf8).c_str()) != 0)
    base::warn(std::string("cannot set the clipboard: ") + SDL_GetError());
}

// Created on first use and owned by the platform, so the reference must not outlive it.
Speech& SdlPlatform::speech() {
  if (!speech_) speech_ = makeSpeechdSpeech();
  return *speech_;
}

MessageBoxAnswer SdlPlatform::messageBox(std::string_view textUtf8, std::string_view titleUtf8,
                                         MessageBoxButtons buttons, MessageBoxIcon icon) {
  takeKeyboardFromMenu();
  if (framePending_) redrawLastFrame();  // the box must not hide a frame not yet shown
  std::vector<SDL_MessageBoxButtonData> buttonData;
  auto addButton = [&](MessageBoxAnswer answer, const char* text, bool isDefault) {
    Uint32 flags = isDefault ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
    buttonData.push_back({flags, static_cast<int>(answer), text});
  };
  switch (buttons) {
    case MessageBoxButtons::Ok:
      addButton(MessageBoxAnswer::Ok, "OK", true);
      break;
    case MessageBoxButtons::YesNo:
      addButton(MessageBoxAnswer::Yes, base::interfaceWord("はい").data(), true);
      addButton(MessageBoxAnswer::No, base::interfaceWord("いいえ").data(), false);
      buttonData.back().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      break;
    case MessageBoxButtons::OkCancel:
      addButton(MessageBoxAnswer::Ok, "OK", true);
      addButton(MessageBoxAnswer::Cancel, base::interfaceWord("キャンセル").data(), false);
      buttonData.back().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      break;
  }
  Uint32 flags = icon == MessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                 : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                   : SDL_MESSAGEBOX_INFORMATION;
  std::string text(textUtf8), title(titleUtf8);
  SDL_MessageBoxData data{flags, shown_ ? window_ : nullptr, title.c_str(), text.c_str(),
                          static_cast<int>(buttonData.size()), buttonData.data(), nullptr};
  int chosen = -1;
  int shown = 0;
  {
    // Under X11 the box runs in a helper process that a stop signal ends.
    ForkedHelperScope helper;
    shown = SDL_ShowMessageBox(&data, &chosen);
  }
  // A stop signal ended the box: no answer to act on.
  checkStopSignal();
  if (shown != 0 || chosen < 0) {
    // Closing the box without a button answers as Escape would.
    return buttons == MessageBoxButtons::YesNo    ? MessageBoxAnswer::No
           : buttons == MessageBoxButtons::OkCancel ? MessageBoxAnswer::Cancel
                                                    : MessageBoxAnswer::Ok;
  }
  return static_cast<MessageBoxAnswer>(chosen);
}

}  // namespace torvane::platform
