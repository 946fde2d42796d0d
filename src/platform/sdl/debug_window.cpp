/*
 * Runs a second SDL window with its own renderer, showing a check box above a scrolling log. Input
 * and new log text only mark the window dirty; the drawing waits for redrawIfDue, which must be
 * called repeatedly with a millisecond clock. The check box changes state inside a draw, so
 * stepChecked follows a click only after the next one.
 */
#include "platform/sdl/debug_window.h"

#include "platform/sdl/imgui_layer.h"

#include <SDL.h>
#include <imgui.h>

#include <stdexcept>

namespace torvane::platform {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 200;

}  // namespace

DebugWindow::DebugWindow(SDL_Window* owner, int belowTop) {
  int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
  if (owner) {
    SDL_GetWindowPosition(owner, &x, &y);
    y += belowTop;
  }
  window_ = SDL_CreateWindow("Debug", x, y, kWidth, kHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) throw std::runtime_error(std::string("cannot create the debug window: ") + SDL_GetError());
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    // The destructor does not run when the constructor throws, so the window is released here.
    SDL_DestroyWindow(window_);
    throw std::runtime_error(std::string("cannot draw the debug window: ") + SDL_GetError());
  }
  imgui_ = std::make_unique<ImGuiLayer>(window_, renderer_);
}

DebugWindow::~DebugWindow() {
  // The ImGui layer's shutdown still needs its renderer and window, so it goes first.
  imgui_.reset();
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

uint32_t DebugWindow::windowId() const { return SDL_GetWindowID(window_); }

bool DebugWindow::processEvent(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
  imgui_->processEvent(event);
  dirty_ = true;
  framesToDraw_ = 2;
  return true;
}

void DebugWindow::setLog(std::string_view utf8) {
  log_ = std::string(utf8);
  dirty_ = true;
}

void DebugWindow::redrawIfDue(uint32_t now) {
  // Unsigned subtraction survives the clock's wrap: from 4294967290 to 10 is 16 ms, still too
  // soon.
  if (!dirty_ || now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  draw();
  // After an event the count goes 2, 1, 0 over two draws; a later setLog alone takes it to -1, one
  // draw.
  if (--framesToDraw_ <= 0) dirty_ = false;
}

void DebugWindow::draw() {
  imgui_->beginFrame();
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::Begin("##debug", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  ImGui::Checkbox("ステップ実行", &stepChecked_);
  ImGui::BeginChild("log", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
  ImGui::TextUnformatted(log_.data(), log_.data() + log_.size());
  ImGui::EndChild();
  ImGui::End();
  SDL_SetRenderDrawColor(renderer_, 240, 240, 240, 255);
  SDL_RenderClear(renderer_);
  imgui_->endFrame();
  SDL_RenderPresent(renderer_);
}

}  // namespace torvane::platform
