#include "host/settings_dialogs.h"

#include "base/interface_words.h"
#include "base/cp932.h"
#include "engine/engine.h"
#include "loop/message_pump.h"
#include "script/variable_editor.h"
#include "sound/cd_player.h"
#include "sound/players.h"

#include <algorithm>
#include <cstdint>

namespace torvane::host {

namespace {

// The slider dialogs take their limits as 16-bit values.
int as16Bits(int value) { return static_cast<int16_t>(value); }

// The volume dialog sets the attenuations; the sound system carries them to its channels
// (voice: channel 0, effects: 1 ... 49, music: 50 and 51 and the music player).
void takeVolumes(Engine& engine, const std::vector<int>& positions, bool closing) {
  sound::Volumes& volumes = engine.sound.volumes;
  volumes.voiceAttenuation = positions[0];
  volumes.effectAttenuation = positions[1];
  // While voices play on the music player, its volume is the music's only once the dialog closes
  // (or while a movie has the player).
  if (closing || !engine.sound.switches.mp3VoiceMode || engine.movie.movieGraphOpen)
    volumes.musicAttenuation = positions[2];
  sound::applyVolumes(engine);
  sound::setMusicVolume(engine, positions[2]);
}

// A single horizontal slider between `minimum` and `maximum` for `value`, which is clamped
// into the range when the dialog opens. Gives the position when the dialog closes with it.
std::optional<int> runSpeedSlider(Engine& engine, std::string_view titleJapanese, std::string_view headingJapanese,
                                  int minimum, int maximum, int& value) {
  minimum = as16Bits(minimum);
  maximum = as16Bits(maximum);
  if (maximum < minimum) std::swap(minimum, maximum);
  value = std::clamp(value, minimum, maximum);
  platform::SliderDialogRequest request;
  request.titleUtf8 = std::string(base::interfaceWord(titleJapanese));
  request.headingUtf8 = std::string(base::interfaceWord(headingJapanese));
  request.minimumEndUtf8 = std::string(base::interfaceWord("速い"));
  request.maximumEndUtf8 = std::string(base::interfaceWord("遅い"));
  request.sliders = {{"", minimum, maximum, value, true}};
  loop::PlayerWait wait(engine);
  platform::SliderDialogResult result = engine.platform.sliderDialog(request);
  if (result.cancelled || result.positions.empty()) return std::nullopt;
  return result.positions[0];
}

}  // namespace

void versionItem(Engine& engine) {
  if (engine.host.debugMode) {
    script::runVariableEditor(engine);
    return;
  }
  const auto& texts = engine.host.versionTexts;
  loop::PlayerWait wait(engine);
  engine.platform.messageBox(base::scriptToUtf8(texts[0] + "\n" + texts[1]), std::string(base::interfaceWord("バージョン情報")),
                             platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Information);
}

// No CD drives are used: the tracks play from files, so the list offers the default device and
// the drive a game or the saved settings named before.
void cdDriveDialog(Engine& engine) {
  platform::ListDialogRequest request;
  request.titleUtf8 = std::string(base::interfaceWord("ＣＤドライブ選択"));
  request.entriesUtf8 = {std::string(base::interfaceWord("デフォルト"))};
  request.selected = 0;
  const std::string& drive = engine.sound.cd.cdDrive;
  if (!drive.empty()) {
    request.entriesUtf8.push_back(base::scriptToUtf8(drive));
    request.selected = 1;
  }
  loop::PlayerWait wait(engine);
  platform::ListDialogResult result = engine.platform.listDialog(request);
  if (!result.ok || result.selected < 0 || result.selected >= static_cast<int>(request.entriesUtf8.size())) return;
  sound::cdSetDrive(engine, result.selected == 0 ? std::string() : base::utf8ToScript(request.entriesUtf8[result.selected]));
}

void volumeDialog(Engine& engine) {
  sound::SoundState& sound = engine.sound;
  platform::SliderDialogRequest request;
  request.titleUtf8 = std::string(base::interfaceWord("ボリュームの設定"));
  request.orientation = platform::SliderOrientation::Vertical;
  const bool musicSliderDisabled = sound.switches.musicSliderDisabled;
  request.sliders = {{std::string(base::interfaceWord("ボイス")), 0, 100, std::clamp(sound.volumes.voiceAttenuation, 0, 100), true},
                     {std::string(base::interfaceWord("効果音")), 0, 100, std::clamp(sound.volumes.effectAttenuation, 0, 100), true},
                     {std::string(base::interfaceWord("ＢＧＭ")), 0, 100, std::clamp(sound::currentMusicAttenuation(engine), 0, 100), !musicSliderDisabled}};
  // Without its music slider the dialog is narrower.
  if (musicSliderDisabled) request.widthPixels = 140;
  request.moved = [&engine](const std::vector<int>& positions) { takeVolumes(engine, positions, false); };
  loop::PlayerWait wait(engine);
  platform::SliderDialogResult result = engine.platform.sliderDialog(request);
  if (result.cancelled || result.positions.size() != 3) return;
  takeVolumes(engine, result.positions, true);
}

void textSpeedDialog(Engine& engine) {
  text::TextState& text = engine.text;
  std::optional<int> position =
      runSpeedSlider(engine, "文字表示設定", "表示速度", text.speedDialogMin, text.speedDialogMax, text.textSpeed);
  if (!position) return;
  text.textSpeed = *position;
  text.speedSlots[0] = *position;
}

void autoSpeedDialog(Engine& engine) {
  text::TextState& text = engine.text;
  std::optional<int> position = runSpeedSlider(engine, "オートモード速度設定", "オートモード速度", text.autoDialogMin,
                                               text.autoDialogMax, text.autoModeTime);
  if (position) text.autoModeTime = *position;
}

void saveLoadDialog(Engine& engine, SaveLoadForm form) {
  platform::ListDialogRequest request;
  request.titleUtf8 = form == SaveLoadForm::Save ? std::string(base::interfaceWord("セーブメニュー")) : std::string(base::interfaceWord("ロードメニュー"));
  request.okUtf8 = form == SaveLoadForm::Save ? std::string(base::interfaceWord("セーブ")) : std::string(base::interfaceWord("ロード"));
  loop::PlayerWait wait(engine);
  engine.platform.listDialog(request);
}

}  // namespace torvane::host
