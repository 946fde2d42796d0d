#pragma once
// Dear ImGui over an SDL window, for the menu bar and the dialogs the engine draws in its own
// window, and for the debug window. Made on first use; the font carries the Japanese glyphs.

#include <optional>
#include <utility>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;
struct ImGuiContext;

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

 private:
  // Renderer pixels per window coordinate: 2 on a screen of double density.
  float pixelRatio() const;
  // The font rasterised at the screen's own density, so that its glyphs stay sharp there.
  void loadFont(float ratio);

  // Each window has its own context; every call makes this one current first.
  ImGuiContext* context_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  float fontRatio_ = 0.0f;
  // Where the window's last pointer event put the pointer; none once it left the window.
  std::optional<std::pair<float, float>> pointer_;
};

}  // namespace torvane::platform
