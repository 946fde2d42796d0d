#pragma once
// The debug window of the SDL backend: a window of its own (so it never covers the game), with
// the log and the step-execution check box drawn by its own Dear ImGui context.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace torvane::platform {

class ImGuiLayer;

class DebugWindow {
 public:
  // Placed at the left edge of `owner`, `belowTop` pixels below its top edge.
  DebugWindow(SDL_Window* owner, int belowTop);
  ~DebugWindow();
  DebugWindow(const DebugWindow&) = delete;
  DebugWindow& operator=(const DebugWindow&) = delete;

  uint32_t windowId() const;
  // Takes an event of this window; gives false once its close box was pressed.
  bool processEvent(const SDL_Event& event);
  void setLog(std::string_view utf8);
  bool stepChecked() const { return stepChecked_; }
  // Redraws when something changed, at most every kRedrawInterval ms.
  void redrawIfDue(uint32_t now);

 private:
  void draw();

  static constexpr uint32_t kRedrawInterval = 30;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<ImGuiLayer> imgui_;
  std::string log_;
  bool stepChecked_ = false;
  bool dirty_ = true;
  int framesToDraw_ = 2;  // ImGui settles a click over two frames
  uint32_t lastDraw_ = 0;
};

}  // namespace torvane::platform
