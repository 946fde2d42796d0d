// The menu bar of the SDL backend: Dear ImGui's main menu bar in a strip of its own above the
// game area, so that the bar never covers the game.

#include "platform/sdl/imgui_layer.h"
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>

namespace torvane::platform {
namespace {

// The font's 12 pixels and the frame padding of the bar (imgui_layer.cpp).
constexpr int kMenuStripPixels = 20;

void drawEntries(const std::vector<MenuEntry>& entries, std::vector<int>& chosen) {
  for (size_t index = 0; index < entries.size(); ++index) {
    const MenuEntry& entry = entries[index];
    // Captions repeat ("デフォルト", "オン"): the position tells the items apart.
    ImGui::PushID(static_cast<int>(index));
    if (entry.popup) {
      if (ImGui::BeginMenu(entry.captionUtf8.c_str())) {
        drawEntries(entry.items, chosen);
        ImGui::EndMenu();
      }
    } else if (ImGui::MenuItem(entry.captionUtf8.c_str(), nullptr, entry.checked)) {
      chosen.push_back(entry.commandId);
    }
    ImGui::PopID();
  }
}

bool isPointerEvent(const SDL_Event& event) {
  return event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
         event.type == SDL_MOUSEWHEEL;
}

}  // namespace

int SdlPlatform::menuStripPixels() const { return menuStrip_ == MenuStrip::None ? 0 : kMenuStripPixels; }

Viewport SdlPlatform::gameViewport(int width, int height) const {
  const int strip = menuStripPixels();
  Viewport viewport = fitViewport(width, std::max(0, height - strip), gameWidth_, gameHeight_);
  viewport.y += strip;
  return viewport;
}

void SdlPlatform::setMenuBar(const std::vector<MenuEntry>& items, MenuStrip strip) {
  const bool stripChanged = (strip == MenuStrip::None) != (menuStrip_ == MenuStrip::None);
  const int stripBefore = menuStripPixels();
  menuItems_ = items;
  menuStrip_ = strip;
  if (strip != MenuStrip::Shown) menuActive_ = false;
  if (!window_) return;
  if (strip == MenuStrip::Shown) imgui();
  if (stripChanged && shown_) growByStrip(menuStripPixels() - stripBefore);
  else if (stripChanged) sizeWindowForGame(gameWidth_, gameHeight_);
  redrawLastFrame();
}

void SdlPlatform::drawMenuBar() {
  ImGuiLayer& layer = imgui();
  layer.beginFrame();
  if (ImGui::BeginMainMenuBar()) {
    drawEntries(menuItems_, chosenCommands_);
    ImGui::EndMainMenuBar();
  }
  menuActive_ = ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId) || ImGui::GetIO().WantCaptureMouse;
  layer.endFrame();
}

bool SdlPlatform::menuTakesEvent(const SDL_Event& event) {
  if (menuActive_ && (isPointerEvent(event) || event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)) return true;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      return event.motion.y < menuStripPixels();
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return event.button.y < menuStripPixels();
    default:
      return false;
  }
}

}  // namespace torvane::platform
