// The menu bar of the SDL backend: Dear ImGui's main menu bar in a strip of its own above the
// game area, so that the bar never covers the game (in full screen it comes over the picture's
// top). Its state is MenuKeyboard's, whether F10, a lone Alt or a click opened it, so a menu the
// mouse opened answers the keys as one the keys opened; the bar and its open menus are drawn
// from that state. ImGui's own keyboard navigation stays off, so the keys the bar takes never
// reach the dialogs' widgets nor the game. Menus a narrow window has no room for fold into "»".

#include "platform/sdl/imgui_layer.h"
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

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

// What a header takes of the bar: its caption and half the item spacing on either side.
float headerWidth(const std::string& caption) {
  return ImGui::CalcTextSize(caption.c_str()).x + 2.0f * ImGui::GetStyle().ItemSpacing.x;
}

// A header of the bar as a native one behaves: highlighted under the pointer, pressed on the
// button's press (not its release), and holding nothing while pressed, so that a press dragged
// down into the menu chooses where it is released.
bool drawMenuHeader(const MenuEntry& entry, bool highlighted) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float halfSpacing = std::floor(style.ItemSpacing.x * 0.5f);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + halfSpacing);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(style.ItemSpacing.x * 2.0f, style.ItemSpacing.y));
  const float width = ImGui::CalcTextSize(entry.captionUtf8.c_str()).x;
  const bool pressed = ImGui::Selectable(entry.captionUtf8.c_str(), highlighted,
                                         ImGuiSelectableFlags_SelectOnClick | ImGuiSelectableFlags_NoHoldingActiveID,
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

constexpr ImGuiWindowFlags kOpenMenuFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoNav;

// Where an open menu goes: below its header, or beside the item that opened it.
struct MenuPlace {
  ImVec2 position;
  // A submenu that has no room on the right of its menu opens on the left of it, from here.
  std::optional<float> leftOfParent;
};

// Keeps an open menu on the screen (its size is the one of the frame before; the first frame of
// a menu is not shown): a submenu that would run off the right edge opens to the left of its
// menu, a menu of the bar moves left.
ImVec2 keptOnScreen(const std::string& name, const MenuPlace& place) {
  ImVec2 position = place.position;
  const ImGuiWindow* previous = ImGui::FindWindowByName(name.c_str());
  const float right = ImGui::GetIO().DisplaySize.x;
  if (!previous || position.x + previous->Size.x <= right) return position;
  if (place.leftOfParent && *place.leftOfParent - previous->Size.x >= 0.0f)
    position.x = *place.leftOfParent - previous->Size.x;
  else
    position.x = std::max(0.0f, right - previous->Size.x);
  return position;
}

// One open level of a menu; gives where its open submenu goes.
std::optional<MenuPlace> drawOpenLevel(MenuKeyboard& keys, const std::vector<MenuEntry>& bar, size_t level,
                                        const MenuPlace& place, std::vector<int>& chosen) {
  const std::vector<MenuEntry>* items = keys.levelItems(bar, level);
  if (!items) return std::nullopt;
  const int highlight = keys.highlights()[level];
  const float lowest = ImGui::GetIO().DisplaySize.y;
  const std::string name = "##openmenu" + std::to_string(level);
  const ImVec2 position = keptOnScreen(name, place);
  ImGui::SetNextWindowPos(position, ImGuiCond_Always);
  // A long font menu scrolls rather than running off the screen.
  ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f),
                                      ImVec2(FLT_MAX, std::max(lowest - position.y, 3 * ImGui::GetFrameHeight())));
  // Each deeper level in front of the one it came from.
  ImGui::SetNextWindowFocus();
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
  ImGui::Begin(name.c_str(), nullptr, kOpenMenuFlags);
  ImGui::PopStyleColor();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.ChannelsSplit(2);  // the highlight goes under the item's text
  std::optional<MenuPlace> submenuAt;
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
      const float submenuTop = min.y - ImGui::GetStyle().WindowPadding.y;
      submenuAt = MenuPlace{ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowWidth(), submenuTop), ImGui::GetWindowPos().x};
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

// The bar's headers and its open menus, as `keys` holds them; chosen items go to `chosen`.
// `barFor` gives the bar as it shows in the room the strip has.
template <typename BarFor>
void drawBar(MenuKeyboard& keys, const BarFor& barFor, std::vector<int>& chosen) {
  ImVec2 dropAt;
  const std::vector<MenuEntry>* shown = nullptr;
  if (ImGui::BeginMainMenuBar()) {
    const std::vector<MenuEntry>& bar = barFor(ImGui::GetContentRegionAvail().x);
    shown = &bar;
    keys.keepWithin(bar);
    const float barBottom = ImGui::GetWindowPos().y + ImGui::GetWindowHeight();
    for (size_t index = 0; index < bar.size(); ++index) {
      const MenuEntry& entry = bar[index];
      const int menu = static_cast<int>(index);
      const bool highlighted = keys.active() && menu == keys.barIndex();
      ImGui::PushID(menu);
      const bool pressed = drawMenuHeader(entry, highlighted);
      if (highlighted) dropAt = ImVec2(ImGui::GetItemRectMin().x - ImGui::GetStyle().ItemSpacing.x, barBottom);
      std::optional<int> command;
      if (pressed) keys.clickMenu(bar, menu, command);
      else if (ImGui::IsItemHovered() && keys.dropped()) keys.pointAtMenu(bar, menu, true);
      if (command) chosen.push_back(*command);
      ImGui::PopID();
    }
    ImGui::EndMainMenuBar();
  }
  std::optional<MenuPlace> place = MenuPlace{dropAt, std::nullopt};
  for (size_t level = 0; shown && keys.active() && place && level < keys.highlights().size(); ++level)
    place = drawOpenLevel(keys, *shown, level, *place, chosen);
  // A click away from the bar and its menus closes them; the click itself is used up.
  const bool clickedAway = ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  if (clickedAway && !ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow)) keys.close();
}

// The bar as it stands while a dialog has the window: drawn the same, answering nothing.
void drawStillBar(const std::vector<MenuEntry>& bar) {
  ImGuiContext& context = *ImGui::GetCurrentContext();
  const ImGuiStyle& style = ImGui::GetStyle();
  // As BeginMainMenuBar lays its bar out, in the same window, so that nothing moves.
  context.NextWindowData.MenuBarOffsetMinVal =
      ImVec2(style.DisplaySafeAreaPadding.x, std::max(style.DisplaySafeAreaPadding.y - style.FramePadding.y, 0.0f));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav |
                                 ImGuiWindowFlags_NoFocusOnAppearing;
  const bool open = ImGui::BeginViewportSideBar("##MainMenuBar", ImGui::GetMainViewport(), ImGuiDir_Up,
                                                ImGui::GetFrameHeight(), flags);
  context.NextWindowData.MenuBarOffsetMinVal = ImVec2(0.0f, 0.0f);
  if (open && ImGui::BeginMenuBar()) {
    for (size_t index = 0; index < bar.size(); ++index) {
      ImGui::PushID(static_cast<int>(index));
      drawMenuHeader(bar[index], false);
      ImGui::PopID();
    }
    ImGui::EndMenuBar();
  }
  ImGui::End();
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
  shownBar_ = foldMenuBar(menuItems_, menusShown_);
  menuStrip_ = strip;
  if (strip == MenuStrip::Shown) {
    menuKeys_.keepWithin(shownBar_);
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
  menuKeys_.open(shownBar_);
  if (!menuKeys_.active()) return;
  menuActive_ = true;
  redrawLastFrame();
}

void SdlPlatform::takeKeyboardFromMenu() { menuKeys_.close(); }

const std::vector<MenuEntry>& SdlPlatform::barForRoom(float room) {
  std::vector<float> widths;
  for (const MenuEntry& entry : menuItems_) widths.push_back(headerWidth(entry.captionUtf8));
  const size_t shown = menusShown(widths, room, headerWidth(kFoldCaption));
  if (shown != menusShown_ || shownBar_.empty()) {
    menusShown_ = shown;
    shownBar_ = foldMenuBar(menuItems_, shown);
  }
  return shownBar_;
}

void SdlPlatform::drawMenuBar() {
  ImGuiLayer& layer = imgui();
  layer.beginFrame();
  drawBar(menuKeys_, [this](float room) -> const std::vector<MenuEntry>& { return barForRoom(room); },
          chosenCommands_);
  menuActive_ = menuKeys_.active() || ImGui::GetIO().WantCaptureMouse;
  layer.endFrame();
}

void SdlPlatform::beginDialogFrame() {
  drawFrameUnscaled();
  imgui().beginFrame();
  if (menuStrip_ == MenuStrip::Shown) drawStillBar(shownBar_);
}

bool SdlPlatform::menuTakesKey(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const int virtualKey = virtualKeyOf(event.key.keysym.sym);
      std::optional<int> chosen;
      if (!menuKeys_.keyDown(virtualKey, shownBar_, chosen)) return false;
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
