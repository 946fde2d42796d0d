/*
 * Fills the hook tables in the engine's state, through which the message loop, script, graphics,
 * sound, text and UI layers reach functions of other layers. `connectLayers` hands each table to
 * its own connect function; most hooks are the target function itself, and short lambdas adapt the
 * rest where arguments or results differ. Nothing is called while connecting, so the work happens
 * later, when a layer calls its hook. The file also holds a few steps that join several layers:
 * the accelerator, the timer's due time and the reset at the start of a game.
 */
#include "host/layer_hooks.h"

#include "archive/archive_set.h"
#include "engine/engine.h"
#include "graphics/compose.h"
#include "graphics/scene.h"
#include "host/menu_bar.h"
#include "host/menu_command.h"
#include "host/player_comforts.h"
#include "host/settings_dialogs.h"
#include "host/window_proc.h"
#include "loop/menu_ids.h"
#include "loop/message_pump.h"
#include "movie/playback.h"
#include "plugin/layers.h"
#include "save/persistent.h"
#include "save/rollback.h"
#include "save/save_record.h"
#include "sound/cd_player.h"
#include "sound/players.h"
#include "sound/voice_shortcuts.h"
#include "text/click_wait.h"
#include "text/display.h"
#include "text/text_log.h"
#include "text/text_window.h"
#include "ui/buttons.h"
#include "ui/system_menu.h"

namespace torvane::host {

namespace {

// The accelerator table: Alt+Return becomes the menu command that toggles full screen.
platform::Message translateAccelerator(const platform::Message& message) {
  // Only a key press of Return with Alt held is replaced; any other message goes on unchanged.
  if (message.kind != platform::MessageKind::KeyDown || message.virtualKey != platform::key::Return ||
      !message.withAlt)
    return message;
  platform::Message command;
  command.kind = platform::MessageKind::Command;
  command.commandId = loop::menu_id::ToggleFullScreen;
  return command;
}

// The window procedure sees each message first, and the default handling runs only when it answers
// `Default`.
void dispatchMessage(Engine& engine, const platform::Message& message) {
  if (windowProc(engine, message) == Handling::Default) defaultHandling(engine, message);
}

// What the timer message does: the sound housekeeping, an open movie's step and, once the
// tick may find it due, hiding the resting pointer.
std::optional<uint32_t> timerWorkFrom(Engine& engine, uint32_t now) {
  // Sound or movie work is wanted at once, so the answer is `now` and the later deadlines need no
  // look.
  if (sound::timerTickHasWork(engine) || movie::movieTimerTickHasWork(engine)) return now;
  const graphics::WindowNotice& notice = engine.graphics.notice;
  // A hidden notice keeps its old `endsAt`, so the time counts only while `shown` is set;
  // otherwise it would ask for a timer tick that has nothing to take away.
  const std::optional<uint32_t> noticeEnds = notice.shown ? std::optional<uint32_t>(notice.endsAt) : std::nullopt;
  return loop::earlier(pointerHideDue(engine), noticeEnds, now);
}

void connectLoop(loop::LoopHooks& hooks) {
  hooks.beforePoll = syncMenuBar;
  hooks.noteTaken = trackLoneAlt;
  hooks.translate = translateAccelerator;
  hooks.dispatch = dispatchMessage;
  hooks.present = presentScreen;
  hooks.timerWorkFrom = timerWorkFrom;
  hooks.nextIdleChange = graphics::nextIdleTickChange;
  // The same function serves `pageSeen` in the text hooks, so waits in the loop and pages in the
  // text engine report to one place.
  hooks.playerWaited = save::notePageSeen;
}

// What the start of a game puts back in the layers above the script.
void resetLayersForGame(Engine& engine) {
  // These resets reach the text window, sound, scene, waits, buttons and text log. A layer whose
  // state must not carry over from one game to the next needs its reset here.
  text::resetTextWindow(engine);
  sound::startGame(engine);
  graphics::resetScene(engine);
  text::setWaitGameStartValues(engine);
  ui::setButtonGameStartValues(engine);
  engine.log.logEnabled = true;  // lookbackoff lasts until the next start of a game
  text::clearLog(engine);
}

void connectScript(script::ScriptHooks& hooks) {
  // Both display hooks lead to the same function; the script layer's distinction between them ends
  // here.
  hooks.displayLine = text::displayText;
  hooks.displayText = text::displayText;
  hooks.carryOutAskedLoad = save::carryOutAskedLoad;
  hooks.resetForGame = resetLayersForGame;
  hooks.startGameHistory = save::startGameHistory;
  // The menu is put in place before the plug-in layers are initialized.
  hooks.enterGame = [](Engine& engine) {
    installMenuAtGame(engine);
    plugin::initializeLayers(engine);
  };
  hooks.reachSavePoint = save::reachSavePoint;
  hooks.checkTraps = text::checkTraps;
  hooks.playVoiceShortcut = sound::playVoiceShortcut;
  // The script only asks whether the name exists, so the place found is reduced to yes or no.
  hooks.inArchives = [](Engine& engine, const std::string& name) {
    return archive::findInArchives(engine, name).has_value();
  };
  hooks.extractFromArchives = archive::openResource;
  // Stops both the CD and the wave sound.
  hooks.stopSoundForProgram = [](Engine& engine) {
    sound::cdStop(engine);
    sound::stopWave(engine);
  };
}

void connectUi(ui::UiHooks& hooks) {
  // One dialog function serves both hooks, and the form passed decides between saving and loading.
  hooks.openSaveDialog = [](Engine& engine) { saveLoadDialog(engine, SaveLoadForm::Save); };
  hooks.openLoadDialog = [](Engine& engine) { saveLoadDialog(engine, SaveLoadForm::Load); };
}

// The graphics layer knows a plug-in layer only by its sprite name. Each hook turns the name into
// the layer with `layerOfSpriteName` at every call, so no layer number is kept on the graphics
// side.
void connectGraphics(graphics::GraphicsHooks& hooks) {
  hooks.drawLayer = [](Engine& engine, const std::string& spriteName, uint8_t* pixels, int left, int top, int right,
                       int bottom) {
    plugin::drawLayer(engine, plugin::layerOfSpriteName(spriteName), pixels, left, top, right, bottom);
  };
  hooks.tickLayer = [](Engine& engine, const std::string& spriteName, uint32_t now) {
    return plugin::tickLayer(engine, plugin::layerOfSpriteName(spriteName), now);
  };
  hooks.nextLayerTick = [](Engine& engine, const std::string& spriteName) {
    return plugin::nextLayerTick(engine, plugin::layerOfSpriteName(spriteName));
  };
}

void connectText(text::TextHooks& hooks) {
  // Text waits pass only the engine; the kind of right click is fixed here as the user's.
  hooks.rightClickMenu = [](Engine& engine) { ui::rightClick(engine, ui::kUserRightClick); };
  hooks.saveGlobalData = save::saveGlobalData;
  hooks.loadReadFlags = save::loadReadFlags;
  hooks.pageSeen = save::notePageSeen;
  hooks.useSlotScreenWords = ui::setSlotScreenWords;
}

}  // namespace

// Must run before any layer uses a hook. Each hook is simply assigned, so a second call sets the
// same functions again.
void connectLayers(Engine& engine) {
  connectLoop(engine.hooks.loop);
  connectScript(engine.hooks.script);
  connectGraphics(engine.hooks.graphics);
  engine.hooks.sound.mixMovieSound = movie::mixMovieSound;
  connectText(engine.hooks.text);
  connectUi(engine.hooks.ui);
}

}  // namespace torvane::host
