// Game controllers of the SDL backend: SDL's controller events, translated for the mapping that
// turns them into the engine's records (platform/gamepad.h).

#include "platform/sdl/sdl_platform.h"

#include "base/warnings.h"

#include <SDL.h>

namespace torvane::platform {
namespace {

// Reduces SDL's button and axis codes to the engine's own enums and passes them to gamepad_ along
// with the message queue. controllers_ owns the open handles, keyed by joystick instance id: an
// added event puts one in, and a removed event or closeControllers closes it and takes it out.
// Button and axis events carry the same id straight to gamepad_, without a lookup in controllers_.
PadButton padButtonOf(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    default: return PadButton::Other;
  }
}

// Axes other than the left stick's two become Other and are still passed on, so gamepad_.axis must
// expect that value.
PadAxis padAxisOf(uint8_t axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
    default: return PadAxis::Other;
  }
}

}  // namespace

void SdlPlatform::gamepadEvent(const SDL_Event& event, MessageQueue& queue) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is a device index here; every later event names the joystick instance.
      SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
      if (!controller) {
        base::warnPlain(std::string("cannot open a game controller: ") + SDL_GetError());
        return;
      }
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      // A controller already open (announced twice) stays open once.
      if (!controllers_.emplace(id, controller).second) SDL_GameControllerClose(controller);
      return;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto open = controllers_.find(event.cdevice.which);
      // A controller that failed to open has no entry here, yet gamepad_ is told of its removal
      // all the same.
      if (open != controllers_.end()) {
        SDL_GameControllerClose(open->second);
        controllers_.erase(open);
      }
      gamepad_.removed(event.cdevice.which, lastPointer_, queue);
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      gamepad_.button(event.cbutton.which, padButtonOf(event.cbutton.button),
                      event.type == SDL_CONTROLLERBUTTONDOWN, lastPointer_, milliseconds(), queue);
      return;
    case SDL_CONTROLLERAXISMOTION:
      gamepad_.axis(event.caxis.which, padAxisOf(event.caxis.axis), event.caxis.value, milliseconds(), queue);
      return;
    default:
      return;
  }
}

void SdlPlatform::closeControllers() {
  for (const auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
  // Emptied so that no closed handle stays behind; a second call then closes nothing.
  controllers_.clear();
}

}  // namespace torvane::platform
