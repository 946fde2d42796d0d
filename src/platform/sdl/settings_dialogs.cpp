// The settings dialogs of the SDL backend: sliders and a list, modal, drawn with Dear ImGui
// over the last frame. The keyboard works them without the mouse: Tab goes from slider to
// slider, the arrow keys and Page Up / Page Down move one, Escape closes.

#include "platform/sdl/debug_window.h"
#include "platform/sdl/imgui_layer.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/stop_signals.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <string>

namespace torvane::platform {
namespace {

// Runs each dialog as a blocking loop that returns to the caller only once the user is done. The
// loop in runModal gathers a frame's events into one ModalInput, draws the last game picture, then
// calls the dialog's lambda, which applies the input, draws widgets and tells whether to stop.
// Results live in locals of the dialog method that the lambda captures by reference, so they
// survive from frame to frame. Slider changes are reported while the dialog is open, a list choice
// only on return.
constexpr int kPageStep = 10;
constexpr float kHorizontalWidth = 374.0f;  // the dialogs' 187 dialog units
constexpr float kVerticalWidth = 230.0f;    // 115 dialog units
constexpr float kVerticalSliderHeight = 160.0f;

// The input of a single frame: runModal starts a fresh one each time round, so nothing carries
// over to the next frame.
struct ModalInput {
  bool close = false;  // the close box of the window, or a stop signal
  bool escape = false;
  bool enter = false;
  bool tab = false;
  int step = 0;  // arrow keys and page keys: towards the maximum when positive
};

// Steps add up over the events of a frame, key repeats included: two Downs and a Page Up give 1 +
// 1 - 10 = -8.
void readKey(const SDL_Keysym& key, ModalInput& input) {
  switch (key.sym) {
    case SDLK_ESCAPE: input.escape = true; break;
    case SDLK_RETURN: case SDLK_KP_ENTER: input.enter = true; break;
    case SDLK_TAB: input.tab = true; break;
    case SDLK_RIGHT: case SDLK_DOWN: ++input.step; break;
    case SDLK_LEFT: case SDLK_UP: --input.step; break;
    case SDLK_PAGEDOWN: input.step += kPageStep; break;
    case SDLK_PAGEUP: input.step -= kPageStep; break;
    default: break;
  }
}

constexpr ImGuiWindowFlags kDialogFlags =
    ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;

}  // namespace

template <typename Body>
void SdlPlatform::runModal(const Body& body) {
  ImGuiLayer& layer = imgui();
  takeKeyboardFromMenu();
  const bool wasShown = shown_;
  if (!wasShown) showWindow();
  // The dialog is drawn after each event until its widgets settle, then sleeps until the next
  // event (looking up now and then for a stop signal).
  int framesDue = kMenuSettleFrames;
  for (bool done = false; !done;) {
    ModalInput input;
    SDL_Event event;
    bool got = SDL_WaitEventTimeout(&event, framesDue > 0 ? kPresentInterval : kLongestWait) != 0;
    input.close = pendingStopSignal();
    if (got) framesDue = kMenuSettleFrames;
    if (framesDue == 0 && !input.close) continue;
    framesDue = std::max(0, framesDue - 1);
    while (got) {
      // The debug window waits while a dialog is open.
      if (debugWindow_ && eventWindowId(event) == debugWindow_->windowId()) {
        got = SDL_PollEvent(&event) != 0;
        continue;
      }
      if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
        input.close = true;
      if (event.type == SDL_KEYDOWN) {
        readKey(event.key.keysym, input);
        takenKeys_.take(virtualKeyOf(event.key.keysym.sym));
      } else if (event.type == SDL_KEYUP) {
        takenKeys_.release(virtualKeyOf(event.key.keysym.sym));
      }
      layer.processEvent(event);
      got = SDL_PollEvent(&event) != 0;
    }
    // Dialogs are laid out in window coordinates, as the widgets are.
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    beginDialogFrame();
    ImGui::SetNextWindowPos(ImVec2(width / 2.0f, height / 2.0f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    done = body(input);
    layer.endFrame();
    SDL_RenderPresent(renderer_);
  }
  gamepad_.forgetHeld();  // the dialog took the controller's events
  if (!wasShown) hideWindow();
  else redrawLastFrame();
}

SliderDialogResult SdlPlatform::sliderDialog(const SliderDialogRequest& request) {
  SliderDialogResult result;
  for (const SliderControl& slider : request.sliders) result.positions.push_back(slider.position);
  // With no sliders, the index arithmetic below would divide by zero and read past the end.
  if (request.sliders.empty()) return result;
  const bool vertical = request.orientation == SliderOrientation::Vertical;
  // ImGui takes the window's identity from the part after ### alone, so the serial makes each
  // opening a new window whatever its title.
  const std::string title = request.titleUtf8 + "###sliders" + std::to_string(++dialogSerial_);
  size_t focused = 0;
  bool open = true;
  runModal([&](const ModalInput& input) {
    float width = request.widthPixels ? static_cast<float>(request.widthPixels) : vertical ? kVerticalWidth : kHorizontalWidth;
    ImGui::SetNextWindowSize(ImVec2(width, 0.0f), ImGuiCond_Always);
    // The automatic resize is dropped so that the width set above holds; the height of 0 still
    // fits the contents.
    ImGui::Begin(title.c_str(), &open, kDialogFlags & ~ImGuiWindowFlags_AlwaysAutoResize);
    if (input.tab) {
      // Skips disabled sliders but stops at index 0 even if that one is disabled, which ends the
      // search when none is enabled. With only slider 1 of three disabled, Tab goes from 0 to 2,
      // then back to 0.
      do focused = (focused + 1) % request.sliders.size();
      while (!request.sliders[focused].enabled && focused != 0);
    }
    bool moved = false;
    if (input.step && request.sliders[focused].enabled) {
      const SliderControl& slider = request.sliders[focused];
      // At 95 of 100, Page Down stops at 100. A step against the limit still counts as a move and
      // is reported.
      result.positions[focused] = std::clamp(result.positions[focused] + input.step, slider.minimum, slider.maximum);
      moved = true;
    }
    if (!request.headingUtf8.empty()) ImGui::TextUnformatted(request.headingUtf8.c_str());
    for (size_t index = 0; index < request.sliders.size(); ++index) {
      const SliderControl& slider = request.sliders[index];
      // All sliders share the label "##slider"; the pushed index keeps their identities apart.
      ImGui::PushID(static_cast<int>(index));
      if (!slider.enabled) ImGui::BeginDisabled();
      if (vertical) {
        // The top of a slider is its minimum: full volume for an attenuation.
        if (index) ImGui::SameLine();
        ImGui::BeginGroup();
        // Every label on the frame's baseline, where SameLine puts the later ones anyway.
        ImGui::AlignTextToFramePadding();
        ImGui::TextColored(index == focused ? ImVec4(0.1f, 0.3f, 0.8f, 1.0f) : ImVec4(0, 0, 0, 1), "%s",
                           slider.labelUtf8.c_str());
        // ImGui's vertical slider grows upward, so the value is mirrored for drawing and back
        // again: in a range of 0 to 100, position 30 is drawn as 70, and a drag to 80 stores 20.
        int upward = slider.maximum + slider.minimum - result.positions[index];
        if (ImGui::VSliderInt("##slider", ImVec2(40.0f, kVerticalSliderHeight), &upward, slider.minimum,
                              slider.maximum, "")) {
          result.positions[index] = slider.maximum + slider.minimum - upward;
          focused = index;
          moved = true;
        }
        ImGui::EndGroup();
      } else {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(request.minimumEndUtf8.c_str());
        ImGui::SameLine();
        ImGui::SetNextItemWidth(width - 2 * ImGui::CalcTextSize(request.maximumEndUtf8.c_str()).x - 48.0f);
        if (ImGui::SliderInt("##slider", &result.positions[index], slider.minimum, slider.maximum, "%d")) {
          focused = index;
          moved = true;
        }
        ImGui::SameLine();
        ImGui::TextUnformatted(request.maximumEndUtf8.c_str());
      }
      if (!slider.enabled) ImGui::EndDisabled();
      ImGui::PopID();
    }
    ImGui::End();
    // Called at most once a frame, with all the positions, after the widgets have settled them.
    if (moved && request.moved) request.moved(result.positions);
    // There is no cancelling: Escape and the close box keep the positions reached.
    return !open || input.escape || input.close;
  });
  return result;
}

ListDialogResult SdlPlatform::listDialog(const ListDialogRequest& request) {
  // The selection is returned as last highlighted even when the dialog is cancelled, so callers
  // must look at `ok` first.
  ListDialogResult result{false, request.selected};
  const std::string title = request.titleUtf8 + "###list" + std::to_string(++dialogSerial_);
  const int count = static_cast<int>(request.entriesUtf8.size());
  bool open = true;
  runModal([&](const ModalInput& input) {
    ImGui::Begin(title.c_str(), &open, kDialogFlags);
    // Only the sign of the step counts, so Page Down moves one entry like Down. An empty list is
    // left out because clamp needs a lower bound no greater than the upper.
    if (input.step && count > 0) result.selected = std::clamp(result.selected + (input.step > 0 ? 1 : -1), 0, count - 1);
    bool chosen = false;
    if (ImGui::BeginListBox("##list", ImVec2(200.0f, 120.0f))) {
      for (int index = 0; index < count; ++index) {
        ImGui::PushID(index);
        if (ImGui::Selectable(request.entriesUtf8[index].c_str(), index == result.selected,
                              ImGuiSelectableFlags_AllowDoubleClick)) {
          result.selected = index;
          chosen = ImGui::IsMouseDoubleClicked(0);
        }
        ImGui::PopID();
      }
      ImGui::EndListBox();
    }
    // The button comes first in the condition because it is drawn by the call itself; after a true
    // `input.enter` it would be skipped for that frame.
    if (ImGui::Button(request.okUtf8.c_str(), ImVec2(90.0f, 0.0f)) || input.enter || chosen) result.ok = true;
    ImGui::SameLine();
    const bool cancel = ImGui::Button(request.cancelUtf8.c_str(), ImVec2(90.0f, 0.0f));
    ImGui::End();
    return result.ok || cancel || !open || input.escape || input.close;
  });
  return result;
}

}  // namespace torvane::platform
