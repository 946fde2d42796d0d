#include "platform/sdl/imgui_layer.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <filesystem>

namespace torvane::platform {
namespace {

constexpr const char* kJapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
// 9 points at 96 dots per inch: the size of the menus and dialogs the games were made with, and
// small enough that the standard menu fits a 640-pixel window.
constexpr float kFontPixels = 12.0f;

}  // namespace

ImGuiLayer::ImGuiLayer(SDL_Window* window, SDL_Renderer* renderer) {
  IMGUI_CHECKVERSION();
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // The game chooses the pointer's image (mousecursor); the widgets never change it.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  io.IniFilename = nullptr;  // the game folder is no place for layout files
  io.LogFilename = nullptr;
  std::error_code error;
  if (std::filesystem::exists(kJapaneseFont, error))
    io.Fonts->AddFontFromFileTTF(kJapaneseFont, kFontPixels, nullptr, io.Fonts->GetGlyphRangesJapanese());
  else
    io.Fonts->AddFontDefault();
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
}

void ImGuiLayer::beginFrame() {
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
}

void ImGuiLayer::endFrame() {
  ImGui::SetCurrentContext(context_);
  ImGui::Render();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace torvane::platform
