#pragma once
// Dear ImGui over the SDL window, for the dialogs the engine draws in its own window. Made on
// the first dialog; the font carries the Japanese glyphs.

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace torvane::platform {

class ImGuiLayer {
 public:
  ImGuiLayer(SDL_Window* window, SDL_Renderer* renderer);
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  void processEvent(const SDL_Event& event);
  void beginFrame();
  // Draws the frame's widgets over what the renderer holds.
  void endFrame();
};

}  // namespace torvane::platform
