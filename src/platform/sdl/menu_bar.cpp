// The menu bar of the SDL backend: Dear ImGui's main menu bar in a strip of its own above the
// game area, so that the bar never covers the game. The mouse works it through ImGui's own menus;
// once F10 or a lone Alt gives it the keyboard, MenuKeyboard holds the highlight and the bar and
// its open menus are drawn from that instead. ImGui's own keyboard navigation stays off, so the
// keys the bar takes never reach the dialogs' widgets nor the game.

#include "platform/sdl/imgui_layer.h"
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

namespace torvane::platform {
namespace {

// The font's 12 points and the frame padding of the bar (imgui_layer.cpp), in window
// coordinates: twice as many pixels on a screen of double density.
constexpr int kMenuStripHeight = 20;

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

// A header of the bar as BeginMenu draws it: a selectable as wide as the caption, half the item
// spacing on either side.
bool drawMenuHeader(const MenuEntry& entry, bool highlighted) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float halfSpacing = std::floor(style.ItemSpacing.x * 0.5f);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + halfSpacing);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(style.ItemSpacing.x * 2.0f, style.ItemSpacing.y));
  const float width = ImGui::CalcTextSize(entry.captionUtf8.c_str()).x;
  const bool pressed = ImGui::Selectable(entry.captionUtf8.c_str(), highlighted, ImGuiSelectableFlags_None,
                                         ImVec2(width, 0.0f));
  ImGui::PopStyleVar();
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() - halfSpacing);
  return pressed;
}

// The submenu mark at the right end of an item.
void drawSubmenuArrow(ImDrawList& list, ImVec2 min, ImVec2 max) {
  const float size = ImGui::GetFontSize() * 0.35f;
  const float right = max.x - ImGui::GetStyle().ItemSpacing.x;
  const float middle = (min.y + max.y) * 0.5f;
  list.AddTriangleFilled(ImVec2(right - size, middle - size), ImVec2(right - size, middle + size),
                         ImVec2(right, middle), ImGui::GetColorU32(ImGuiCol_Text));
}

constexpr ImGuiWindowFlags kKeyboardMenuFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoNav;

// One open level of a keyboard-opened menu at `position`; gives where its open submenu goes.
std::optional<ImVec2> drawKeyboardLevel(MenuKeyboard& keys, const std::vector<MenuEntry>& bar, size_t level,
                                        ImVec2 position, std::vector<int>& chosen) {
  const std::vector<MenuEntry>* items = keys.levelItems(bar, level);
  if (!items) return std::nullopt;
  const int highlight = keys.highlights()[level];
  const float lowest = ImGui::GetIO().DisplaySize.y;
  ImGui::SetNextWindowPos(position, ImGuiCond_Always);
  // A long font menu scrolls rather than running off the screen.
  ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f),
                                      ImVec2(FLT_MAX, std::max(lowest - position.y, 3 * ImGui::GetFrameHeight())));
  // Each deeper level in front of the one it came from.
  ImGui::SetNextWindowFocus();
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
  ImGui::Begin(("##keyboardmenu" + std::to_string(level)).c_str(), nullptr, kKeyboardMenuFlags);
  ImGui::PopStyleColor();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.ChannelsSplit(2);  // the highlight goes under the item's text
  std::optional<ImVec2> submenuAt;
  for (size_t index = 0; index < items->size(); ++index) {
    const MenuEntry& entry = (*items)[index];
    ImGui::PushID(static_cast<int>(index));
    list.ChannelsSetCurrent(1);
    const bool clicked = ImGui::MenuItem(entry.captionUtf8.c_str(), nullptr, entry.checked && !entry.popup);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    if (entry.popup) drawSubmenuArrow(list, min, max);
    if (static_cast<int>(index) == highlight) {
      list.ChannelsSetCurrent(0);
      list.AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_HeaderHovered));
      const float top = ImGui::GetWindowPos().y, bottom = top + ImGui::GetWindowHeight();
      if (min.y < top || max.y > bottom) ImGui::SetScrollHereY();
      submenuAt = ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowWidth(), min.y - ImGui::GetStyle().WindowPadding.y);
    }
    if (ImGui::IsItemHovered()) keys.pointAtItem(bar, level, static_cast<int>(index));
    if (clicked && !entry.popup) {
      chosen.push_back(entry.commandId);
      keys.close();
    }
    ImGui::PopID();
  }
  list.ChannelsMerge();
  ImGui::End();
  return submenuAt;
}

void drawKeyboardBar(MenuKeyboard& keys, const std::vector<MenuEntry>& bar, std::vector<int>& chosen) {
  ImVec2 dropAt;
  if (ImGui::BeginMainMenuBar()) {
    const float barBottom = ImGui::GetWindowPos().y + ImGui::GetWindowHeight();
    for (size_t index = 0; index < bar.size() && keys.active(); ++index) {
      const MenuEntry& entry = bar[index];
      const bool highlighted = static_cast<int>(index) == keys.barIndex();
      ImGui::PushID(static_cast<int>(index));
      const bool pressed = drawMenuHeader(entry, highlighted);
      if (highlighted) dropAt = ImVec2(ImGui::GetItemRectMin().x - ImGui::GetStyle().ItemSpacing.x, barBottom);
      if (ImGui::IsItemHovered() && keys.dropped()) keys.pointAtMenu(bar, static_cast<int>(index), true);
      if (pressed && entry.popup) {
        keys.pointAtMenu(bar, static_cast<int>(index), !(highlighted && keys.dropped()));
      } else if (pressed) {
        chosen.push_back(entry.commandId);
        keys.close();
      }
      ImGui::PopID();
    }
    ImGui::EndMainMenuBar();
  }
  std::optional<ImVec2> position = dropAt;
  for (size_t level = 0; keys.active() && position && level < keys.highlights().size(); ++level)
    position = drawKeyboardLevel(keys, bar, level, *position, chosen);
  // A click away from the bar and its menus closes them; the click itself is used up.
  const bool clickedAway = ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  // (The header a click just pressed is active, and would otherwise count as no window hovered.)
  const ImGuiHoveredFlags anyWindow = ImGuiHoveredFlags_AnyWindow | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem;
  if (clickedAway && !ImGui::IsWindowHovered(anyWindow)) keys.close();
}

bool isPointerEvent(const SDL_Event& event) {
  return event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
         event.type == SDL_MOUSEWHEEL;
}

}  // namespace

int SdlPlatform::menuStripHeight() const { return menuStrip_ == MenuStrip::None ? 0 : kMenuStripHeight; }

Presentation SdlPlatform::presentation() const {
  Size window, drawable;
  SDL_GetWindowSize(window_, &window.width, &window.height);
  if (SDL_GetRendererOutputSize(renderer_, &drawable.width, &drawable.height) != 0) drawable = window;
  return Presentation(window, drawable, {gameWidth_, gameHeight_}, menuStripHeight(),
                      isFullScreen() ? StripPlace::OverPicture : StripPlace::AbovePicture);
}

void SdlPlatform::setMenuBar(const std::vector<MenuEntry>& items, MenuStrip strip) {
  const bool stripChanged = (strip == MenuStrip::None) != (menuStrip_ == MenuStrip::None);
  const int stripBefore = menuStripHeight();
  menuItems_ = items;
  menuStrip_ = strip;
  if (strip == MenuStrip::Shown) {
    menuKeys_.keepWithin(menuItems_);
  } else {
    menuKeys_.close();
    menuActive_ = false;
  }
  if (!window_) return;
  if (strip == MenuStrip::Shown) imgui();
  if (stripChanged && shown_) growByStrip(menuStripHeight() - stripBefore);
  else if (stripChanged) sizeWindowForGame(gameWidth_, gameHeight_);
  redrawLastFrame();
}

void SdlPlatform::activateMenuBar() {
  if (!window_ || menuStrip_ != MenuStrip::Shown) return;
  menuKeys_.open(menuItems_);
  if (!menuKeys_.active()) return;
  menuActive_ = true;
  redrawLastFrame();
}

void SdlPlatform::takeKeyboardFromMenu() { menuKeys_.close(); }

void SdlPlatform::drawMenuBar() {
  ImGuiLayer& layer = imgui();
  layer.beginFrame();
  if (menuKeys_.active()) {
    drawKeyboardBar(menuKeys_, menuItems_, chosenCommands_);
  } else if (ImGui::BeginMainMenuBar()) {
    drawEntries(menuItems_, chosenCommands_);
    ImGui::EndMainMenuBar();
  }
  menuActive_ = menuKeys_.active() || ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId) ||
                ImGui::GetIO().WantCaptureMouse;
  layer.endFrame();
}

bool SdlPlatform::menuTakesKey(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const int virtualKey = virtualKeyOf(event.key.keysym.sym);
      std::optional<int> chosen;
      if (!menuKeys_.keyDown(virtualKey, menuItems_, chosen)) return false;
      takenKeys_.take(virtualKey);
      if (chosen) chosenCommands_.push_back(*chosen);
      return true;
    }
    // The letters typed for the bar are not the game's (n would start skipping).
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
      return menuKeys_.active();
    default:
      return false;
  }
}

bool SdlPlatform::menuTakesEvent(const SDL_Event& event) {
  if (menuTakesKey(event)) return true;
  const bool taken = menuTakesPointer(event);
  // The release of a press the bar took is the bar's too, though the press closed its menu: a
  // click that closes a menu is no click of the game's.
  if (event.type == SDL_MOUSEBUTTONDOWN && taken) buttonsTaken_.insert(event.button.button);
  if (event.type == SDL_MOUSEBUTTONUP) return buttonsTaken_.erase(event.button.button) != 0 || taken;
  return taken;
}

bool SdlPlatform::menuTakesPointer(const SDL_Event& event) const {
  if (menuActive_ && (isPointerEvent(event) || event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)) return true;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      return event.motion.y < menuStripHeight();
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return event.button.y < menuStripHeight();
    default:
      return false;
  }
}

}  // namespace torvane::platform
