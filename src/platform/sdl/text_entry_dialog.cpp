// The text-entry dialog of the SDL backend: a prompt, an edit box and an OK button, modal,
// drawn with Dear ImGui over the last frame in the window.

#include "platform/sdl/imgui_layer.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/stop_signals.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

namespace torvane::platform {
namespace {

// Sizes are given in points; the dialogs are laid out for the usual 96 dots per inch.
constexpr float kDotsPerInch = 96.0f;
constexpr float kDefaultWidth = 360.0f;
constexpr float kAutoHeight = 0.0f;  // fitted to the prompt and the edit line
constexpr float kButtonGapPoints = 20.0f;
// The edit cursor shows 0.8 s and hides 0.4 s: a frame every 0.1 s keeps its beat.
constexpr uint32_t kCursorBlinkBeat = 100;

float pointsToPixels(int points) { return static_cast<float>(points) * kDotsPerInch / 72.0f; }

struct DialogLayout {
  ImVec2 size;
  float editWidth;
  float editHeight;  // 0: one line of text
};

DialogLayout layoutFor(const TextEntryRequest& request, int windowWidth, int windowHeight) {
  DialogLayout layout{{kDefaultWidth, kAutoHeight}, kDefaultWidth - 100.0f, 0.0f};
  if (request.size) {
    layout.size = {pointsToPixels(request.size->dialogWidth), pointsToPixels(request.size->dialogHeight)};
    layout.editWidth = pointsToPixels(request.size->editWidth);
    layout.editHeight = pointsToPixels(request.size->editHeight);
  }
  // A dialog larger than the window would hide its own OK button.
  layout.size.x = std::clamp(layout.size.x, 120.0f, static_cast<float>(std::max(windowWidth, 120)));
  if (layout.size.y != kAutoHeight)
    layout.size.y = std::clamp(layout.size.y, 80.0f, static_cast<float>(std::max(windowHeight, 80)));
  layout.editWidth = std::clamp(layout.editWidth, 20.0f, layout.size.x - 20.0f);
  return layout;
}

enum class DialogEvent { None, Ok, Cancel };

}  // namespace

ImGuiLayer& SdlPlatform::imgui() {
  if (!imgui_) imgui_ = std::make_unique<ImGuiLayer>(window_, renderer_);
  return *imgui_;
}

void SdlPlatform::drawFrameUnscaled() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (gameWidth_ <= 0 || gameHeight_ <= 0) return;
  const Viewport viewport = presentation().picture();
  SDL_Rect target{viewport.x, viewport.y, viewport.width, viewport.height};
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
}

TextEntryResult SdlPlatform::textEntry(const TextEntryRequest& request) {
  ImGuiLayer& layer = imgui();
  takeKeyboardFromMenu();
  bool wasShown = shown_;
  if (!wasShown) showWindow();
  bool textInputWasOn = SDL_IsTextInputActive();
  SDL_StartTextInput();

  TextEntryResult result{TextEntryButton::Ok, request.textUtf8};
  bool composing = false;  // the input method holds unconfirmed text: Return and Escape are its own
  bool focusEdit = true;
  DialogEvent event = DialogEvent::None;
  // A fresh widget identity each time: ImGui would otherwise reuse the edit state (and text) of
  // the previous dialog.
  const std::string title = request.captionUtf8 + "###textentry" + std::to_string(++dialogSerial_);
  // Drawn after each event until the widgets settle, and then on the edit cursor's blink beat.
  int framesDue = kMenuSettleFrames;
  while (event == DialogEvent::None) {
    SDL_Event input;
    bool got = SDL_WaitEventTimeout(&input, framesDue > 0 ? kPresentInterval : kCursorBlinkBeat) != 0;
    if (got) framesDue = kMenuSettleFrames;
    framesDue = std::max(0, framesDue - 1);
    // A stop signal closes the dialog; the next pump ends the run.
    if (pendingStopSignal()) event = DialogEvent::Cancel;
    while (got) {
      if (input.type == SDL_TEXTEDITING) composing = input.edit.text[0] != '\0';
      if (input.type == SDL_TEXTINPUT) composing = false;
      bool closeBox = input.type == SDL_QUIT ||
                      (input.type == SDL_WINDOWEVENT && input.window.event == SDL_WINDOWEVENT_CLOSE);
      if (closeBox) event = DialogEvent::Cancel;
      if (input.type == SDL_KEYDOWN) takenKeys_.take(virtualKeyOf(input.key.keysym.sym));
      if (input.type == SDL_KEYUP) takenKeys_.release(virtualKeyOf(input.key.keysym.sym));
      if (input.type == SDL_KEYDOWN && !composing) {
        SDL_Keycode key = input.key.keysym.sym;
        if (key == SDLK_ESCAPE) event = DialogEvent::Cancel;
        // Characters typed before Return in this batch still reach the edit box this frame.
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) event = DialogEvent::Ok;
      }
      layer.processEvent(input);
      got = SDL_PollEvent(&input) != 0;
    }

    // Dialogs are laid out in window coordinates, as the widgets are.
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    DialogLayout layout = layoutFor(request, width, height);
    beginDialogFrame();
    ImGui::SetNextWindowPos(ImVec2(width / 2.0f, height / 2.0f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(layout.size, ImGuiCond_Always);
    ImGui::Begin(title.c_str(), nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(request.promptUtf8.c_str());
    ImGui::PopTextWrapPos();
    if (focusEdit) ImGui::SetKeyboardFocusHere();
    focusEdit = false;
    ImGui::SetNextItemWidth(layout.editWidth);
    if (layout.editHeight > ImGui::GetFrameHeight())
      ImGui::InputTextMultiline("##edit", &result.textUtf8, ImVec2(layout.editWidth, layout.editHeight));
    else
      ImGui::InputText("##edit", &result.textUtf8);
    ImVec2 editCorner = ImGui::GetItemRectMin();
    float editLineHeight = ImGui::GetItemRectSize().y;
    // OK at the right end of the edit box's line, 20 points from the dialog's right edge.
    float buttonWidth = ImGui::CalcTextSize("OK").x + ImGui::GetStyle().FramePadding.x * 2 + 16.0f;
    ImGui::SameLine(std::max(layout.size.x - pointsToPixels(kButtonGapPoints) - buttonWidth,
                             ImGui::GetCursorPosX()));
    if (ImGui::Button("OK", ImVec2(buttonWidth, 0))) event = DialogEvent::Ok;
    ImGui::End();
    layer.endFrame();
    SDL_RenderPresent(renderer_);
    SDL_Rect imeArea{static_cast<int>(editCorner.x), static_cast<int>(editCorner.y), static_cast<int>(layout.editWidth),
                     static_cast<int>(editLineHeight)};
    SDL_SetTextInputRect(&imeArea);
  }

  if (!textInputWasOn) SDL_StopTextInput();
  gamepad_.forgetHeld();  // the dialog took the controller's events
  if (!wasShown) hideWindow();
  else redrawLastFrame();
  result.button = event == DialogEvent::Ok ? TextEntryButton::Ok : TextEntryButton::Cancel;
  return result;
}

}  // namespace torvane::platform
