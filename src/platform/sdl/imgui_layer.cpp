#include "platform/sdl/imgui_layer.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>

namespace torvane::platform {
namespace {

constexpr const char* kJapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
// 9 points at 96 dots per inch: the size of the menus and dialogs the games were made with, and
// small enough that the standard menu fits a 640-pixel window.
constexpr float kFontPixels = 12.0f;

}  // namespace

ImGuiLayer::ImGuiLayer(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
  IMGUI_CHECKVERSION();
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // The game chooses the pointer's image (mousecursor); the widgets never change it.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  io.IniFilename = nullptr;  // the game folder is no place for layout files
  io.LogFilename = nullptr;
  loadFont(pixelRatio());
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.FramePadding.y = 4.0f;  // the menu strip: 12 + 2 × 4 pixels
  style.ItemSpacing.x = 4.0f;
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  ImGui_ImplSDLRenderer_Init(renderer);
  if (previous) ImGui::SetCurrentContext(previous);
}

ImGuiLayer::~ImGuiLayer() {
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
}

void ImGuiLayer::processEvent(const SDL_Event& event) {
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDL2_ProcessEvent(&event);
  if (event.type == SDL_MOUSEMOTION) {
    pointer_ = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
  } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
    pointer_ = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
  } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE &&
             !(SDL_GetMouseState(nullptr, nullptr) & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK))) {
    pointer_.reset();
  }
}

float ImGuiLayer::pixelRatio() const {
  int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  if (windowHeight <= 0 || SDL_GetRendererOutputSize(renderer_, &pixelWidth, &pixelHeight) != 0) return 1.0f;
  return std::max(1.0f, static_cast<float>(pixelHeight) / static_cast<float>(windowHeight));
}

void ImGuiLayer::loadFont(float ratio) {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  std::error_code error;
  if (std::filesystem::exists(kJapaneseFont, error)) {
    io.Fonts->AddFontFromFileTTF(kJapaneseFont, kFontPixels * ratio, nullptr, io.Fonts->GetGlyphRangesJapanese());
  } else {
    ImFontConfig config;
    config.SizePixels = 13.0f * ratio;  // the built-in font's own size
    io.Fonts->AddFontDefault(&config);
  }
  // Laid out in window coordinates, drawn in pixels.
  io.FontGlobalScale = 1.0f / ratio;
  fontRatio_ = ratio;
}

void ImGuiLayer::beginFrame() {
  ImGui::SetCurrentContext(context_);
  // The window went to a screen of another density: the next frame builds the font anew.
  if (const float ratio = pixelRatio(); ratio != fontRatio_) {
    loadFont(ratio);
    ImGui_ImplSDLRenderer_DestroyFontsTexture();
  }
  ImGui_ImplSDLRenderer_NewFrame();
  // Once the renderer holds the font texture, the font file and the atlas pixels (a Japanese
  // atlas runs to megabytes) are not needed in memory any more.
  ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
  if (fonts.TexID && (fonts.TexPixelsAlpha8 || fonts.TexPixelsRGBA32)) {
    fonts.ClearInputData();
    fonts.ClearTexData();
  }
  ImGui_ImplSDL2_NewFrame();
  // The backend reads the pointer from the display server's global state, which SDL's X11
  // driver refreshes only on some events: it went stale once a click had opened a menu, and
  // nothing highlighted under the pointer. The window's own pointer events are always current.
  ImGui::GetIO().MousePos = pointer_ ? ImVec2(pointer_->first, pointer_->second) : ImVec2(-FLT_MAX, -FLT_MAX);
  ImGui::NewFrame();
}

void ImGuiLayer::endFrame() {
  ImGui::SetCurrentContext(context_);
  ImGui::Render();
  // The backend scales the clipping to pixels but not the shapes; a renderer scale does both.
  const float ratio = pixelRatio();
  SDL_RenderSetScale(renderer_, ratio, ratio);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderSetScale(renderer_, 1.0f, 1.0f);
}

}  // namespace torvane::platform
