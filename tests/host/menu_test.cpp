// The menu bar: every command id posted as the player would (`menu ID` input), the settings
// dialogs answered headless, the standard menu, the font menu and the script's customisation.

#include "base/cp932.h"
#include "host/menu_bar.h"
#include "loop/menu_ids.h"
#include "loop/message_pump.h"
#include "host/settings_dialogs.h"
#include "platform/headless/input_script.h"
#include "support/in_process.h"
#include "support/menu_input.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <functional>

namespace torvane::testing {
namespace {

using base::sjis;

// A headless platform that also keeps every message box it showed.
class RecordingPlatform : public platform::HeadlessPlatform {
 public:
  // Takes only the input script; the time limit stays at its default.
  explicit RecordingPlatform(const std::string& input)
      : HeadlessPlatform(platform::parseInputScript(input), platform::TimeLimit()) {}
  // Notes the box before the base class answers it, so it is kept whatever the answer is. An entry
  // reads title first, as in "リセット確認|リセットしますか？".
  platform::MessageBoxAnswer messageBox(std::string_view text, std::string_view title, platform::MessageBoxButtons buttons,
                                        platform::MessageBoxIcon icon) override {
    boxes.push_back(std::string(title) + "|" + std::string(text));
    return HeadlessPlatform::messageBox(text, title, buttons, icon);
  }
  // Keeps the title and the OK caption, which tell the save form from the load form; the rows of
  // the list are not recorded.
  platform::ListDialogResult listDialog(const platform::ListDialogRequest& request) override {
    lists.push_back(request.titleUtf8 + "|" + request.okUtf8);
    return HeadlessPlatform::listDialog(request);
  }
  // title|text of each message box, in the order shown.
  std::vector<std::string> boxes;
  std::vector<std::string> lists;  // title|OK button of each list dialog
};

// A finished run with all that a test may look at afterwards. The folder is declared before the
// run, so it is destroyed after it: the engine is gone before its game folder goes.
struct Played {
  GameFolder game;
  InProcessRun run;
  // Not owned: the same platform that was moved into the run, kept under its own type so that
  // `boxes` and `lists` can be reached.
  RecordingPlatform* platform = nullptr;
  // Needs a run that has an engine; the pointer is not checked.
  Engine& engine() { return *run.engine; }
};

// Writes the script, lets `prepare` add files to the folder, and only then starts the engine, so
// that start-up already finds them. The result lives on the heap, so the folder and the run keep
// their addresses when it is returned.
std::unique_ptr<Played> play(const std::string& define, const std::string& body, const std::string& input,
                             const std::function<void(GameFolder&)>& prepare = {}) {
  auto played = std::make_unique<Played>();
  played->game.writeScript("0.txt", gameScript(body, define));
  if (prepare) prepare(played->game);
  auto platform = std::make_unique<RecordingPlatform>(input);
  // Taken before the move below, which leaves the unique_ptr empty.
  played->platform = platform.get();
  played->run = runInProcess(played->game, std::move(platform));
  return played;
}

// The captions of a menu level, as UTF-8.
std::vector<std::string> captions(const host::MenuLevel& level) {
  std::vector<std::string> texts;
  // The engine holds its captions in Shift_JIS; converted, they can be compared with the literals
  // of this source. Items inside popups are not followed.
  for (const host::MenuItem& item : level) texts.push_back(base::sjisToUtf8(item.caption));
  return texts;
}

// One row of the table below: menu commands to post, and what must hold once the game has ended.
struct CommandCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::string input;  // while the game waits at a click wait
  // Runs after the script's `end`, on the engine as the run left it.
  std::function<void(Engine&)> check;
};

// googletest finds this by argument-dependent lookup and prints the name; without it a failing
// case would be shown as the raw bytes of the struct.
void PrintTo(const CommandCase& test, std::ostream* out) { *out << test.name; }

class MenuCommand : public ::testing::TestWithParam<CommandCase> {};

// The commands are posted while the game stands at the wait of `@`, and the click added after them
// lets it reach `end`. A normal status therefore shows that the whole input was played through,
// and the asserts keep `check` away from a run that failed.
TEST_P(MenuCommand, ChangesItsState) {
  const CommandCase& test = GetParam();
  auto played = play("", "あ@\nend", test.input + "wait click 1 1\n");
  ASSERT_EQ(played->run.status, base::ExitStatus::Normal);
  ASSERT_FALSE(played->run.error);
  test.check(played->engine());
}

using namespace loop::menu_id;

// Font items use their index into the font list as id: this is the first installed face.
constexpr int kFirstFontItem = 0;

// Looks an item up by its command id, so a test need not know in which popup it sits.
bool checked(Engine& engine, int id) { return host::isChecked(engine.host.menu.bar, id); }

// Settings that already stand at their default are tested by first moving them away: a lone
// TextMiddle, for example, would pass even if the command did nothing.
INSTANTIATE_TEST_SUITE_P(
    Host, MenuCommand,
    ::testing::Values(
        CommandCase{"text_slow", waitMenu(TextSlow),
                    [](Engine& engine) {
                      // The speeds count 0 slow, 1 middle, 2 fast. Their marks work as a group, so
                      // the item chosen before must lose its own.
                      EXPECT_EQ(engine.text.menuSpeed, 0);
                      EXPECT_TRUE(checked(engine, TextSlow));
                      EXPECT_FALSE(checked(engine, TextMiddle));
                    }},
        CommandCase{"text_slow_then_middle", waitMenu(TextSlow) + waitMenu(TextMiddle),
                    [](Engine& engine) {
                      // Middle is also the speed a game starts with, hence the detour over slow.
                      EXPECT_EQ(engine.text.menuSpeed, 1);
                      EXPECT_TRUE(checked(engine, TextMiddle));
                      EXPECT_FALSE(checked(engine, TextSlow));
                    }},
        CommandCase{"text_fast", waitMenu(TextFast),
                    [](Engine& engine) {
                      EXPECT_EQ(engine.text.menuSpeed, 2);
                      EXPECT_TRUE(checked(engine, TextFast));
                      EXPECT_FALSE(checked(engine, TextMiddle));
                    }},
        CommandCase{"click_page", waitMenu(ClickPage),
                    [](Engine& engine) {
                      EXPECT_TRUE(engine.text.clickPage);
                      EXPECT_TRUE(checked(engine, ClickPage));
                      EXPECT_FALSE(checked(engine, ClickDefault));
                    }},
        CommandCase{"click_page_then_default", waitMenu(ClickPage) + waitMenu(ClickDefault),
                    [](Engine& engine) {
                      EXPECT_FALSE(engine.text.clickPage);
                      EXPECT_TRUE(checked(engine, ClickDefault));
                      EXPECT_FALSE(checked(engine, ClickPage));
                    }},
        CommandCase{"sound_effects_off", waitMenu(WaveOff),
                    [](Engine& engine) {
                      EXPECT_FALSE(engine.sound.switches.soundEffectsOn);
                      EXPECT_TRUE(checked(engine, WaveOff));
                      EXPECT_FALSE(checked(engine, WaveOn));
                    }},
        CommandCase{"sound_effects_back_on", waitMenu(WaveOff) + waitMenu(WaveOn),
                    [](Engine& engine) { EXPECT_TRUE(engine.sound.switches.soundEffectsOn); }},
        CommandCase{"cd_off", waitMenu(CdOff),
                    [](Engine& engine) {
                      EXPECT_FALSE(engine.sound.cd.cdAudioOn);
                      EXPECT_TRUE(checked(engine, CdOff));
                      EXPECT_FALSE(checked(engine, CdOn));
                    }},
        CommandCase{"cd_off_then_on", waitMenu(CdOff) + waitMenu(CdOn),
                    [](Engine& engine) {
                      EXPECT_TRUE(engine.sound.cd.cdAudioOn);
                      EXPECT_TRUE(checked(engine, CdOn));
                      EXPECT_FALSE(checked(engine, CdOff));
                    }},
        CommandCase{"read_skip_stop_off", waitMenu(ReadSkipStopOff),
                    [](Engine& engine) {
                      // Only the setting is looked at here, not a check mark.
                      EXPECT_FALSE(engine.text.readSkipStop);
                    }},
        CommandCase{"read_skip_stop_off_then_on", waitMenu(ReadSkipStopOff) + waitMenu(ReadSkipStopOn),
                    [](Engine& engine) {
                      EXPECT_TRUE(engine.text.readSkipStop);
                    }},
        CommandCase{"full_screen", waitMenu(Full),
                    [](Engine& engine) {
                      EXPECT_TRUE(engine.host.fullScreen);
                      EXPECT_TRUE(checked(engine, Full));
                      EXPECT_FALSE(checked(engine, Window));
                    }},
        CommandCase{"full_screen_then_window", waitMenu(Full) + waitMenu(Window),
                    [](Engine& engine) {
                      EXPECT_FALSE(engine.host.fullScreen);
                      EXPECT_TRUE(checked(engine, Window));
                      EXPECT_FALSE(checked(engine, Full));
                    }},
        CommandCase{"alt_return_twice_is_a_window_again", waitMenu(ToggleFullScreen) + waitMenu(ToggleFullScreen),
                    [](Engine& engine) {
                      // The toggle has a command id of its own, but the mark is expected on the
                      // Window item, just as if that had been chosen.
                      EXPECT_FALSE(engine.host.fullScreen);
                      EXPECT_TRUE(checked(engine, Window));
                    }},
        // Ids of no item: 39999 between the font items and the bar's own, 65000 past them all.
        CommandCase{"an_unknown_id_is_ignored", waitMenu(39999) + waitMenu(65000),
                    [](Engine& engine) { EXPECT_EQ(engine.text.menuSpeed, 1); }},
        CommandCase{"a_font_item_then_the_default_font", waitMenu(kFirstFontItem) + waitMenu(DefaultFont),
                    [](Engine& engine) {
                      EXPECT_EQ(engine.fonts.defaultTextFace, engine.host.menu.defaultFace);
                      // This field holds a command id: the index of a face, or DefaultFont. Item 0
                      // was chosen first, so its mark must have gone again.
                      EXPECT_EQ(engine.host.menu.checkedFontItem, DefaultFont);
                      EXPECT_FALSE(checked(engine, 0));
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuBar, AutoModeEndsTheClickWaitByItself) {
  // The input holds no click. Had auto mode not ended the wait, the run would have stopped for
  // want of input instead of ending normally.
  auto played = play("automode", "あ@\nisskip %1\nend", waitMenu(Auto));
  ASSERT_EQ(played->run.status, base::ExitStatus::Normal);
  EXPECT_TRUE(played->engine().script.autoMode);
}

TEST(MenuBar, AFontItemBecomesTheDefaultFaceAndCarriesTheCheckMark) {
  auto played = play("", "あ@\nend", waitMenu(kFirstFontItem) + "wait click 1 1\n");
  Engine& engine = played->engine();
  // Stops here on a system without a suitable face, before fontList[0] is read.
  ASSERT_GT(engine.host.menu.fontCount, 0) << "no fixed-pitch Japanese face is installed";
  EXPECT_EQ(engine.fonts.defaultTextFace, engine.host.menu.fontList[0]);
  // The id of a font item is its index in fontList, so the first face is 0.
  EXPECT_EQ(engine.host.menu.checkedFontItem, 0);
  EXPECT_TRUE(checked(engine, 0));
  EXPECT_FALSE(checked(engine, DefaultFont));
}

// The player's choices in the menu are kept in envdata by one run of the program and applied by
// the next, through the same menu commands.
TEST(MenuPreferences, ChosenInTheMenuTheySurviveARestart) {
  // Both runs share this folder: the first writes the choices into it, the second reads them back.
  GameFolder game;
  game.writeScript("0.txt", gameScript("あ@\nend"));
  RunOptions options;
  // Each choice differs from its default, so a setting that was not restored shows up. The volume
  // dialog comes last because the `type` line answers it, and the click then lets the game end
  // normally.
  options.input =
      waitMenu(TextSlow) + waitMenu(ClickPage) + waitMenu(WaveOff) + waitMenu(ReadSkipStopOff) + waitMenu(CdOff) +
      waitMenu(Full) + waitMenu(kFirstFontItem) + waitMenu(VolumeDialog) + "+0 type 10 20 30\nwait click 1 1\n";
  const RunResult first = runHeadless(game, options);
  ASSERT_EQ(first.status, 0) << first.standardError;

  // Only prepared, not played: what is checked below comes from start-up and the message queue,
  // not from the script.
  InProcessRun second = prepareInProcess(game);
  ASSERT_FALSE(second.error);
  // The kept choices wait in the queue as posted menu commands. The loop below carries them out,
  // without sleeping, until none is left; before that the settings would still be the old ones.
  Engine& engine = *second.engine;
  while (!engine.loop.queue.empty()) loop::pumpOne(engine, loop::PumpSleep::No);
  EXPECT_EQ(engine.text.menuSpeed, 0);
  EXPECT_TRUE(checked(engine, TextSlow));
  EXPECT_FALSE(checked(engine, TextMiddle));
  EXPECT_TRUE(engine.text.clickPage);
  EXPECT_TRUE(checked(engine, ClickPage));
  EXPECT_FALSE(engine.sound.switches.soundEffectsOn);
  EXPECT_TRUE(checked(engine, WaveOff));
  EXPECT_FALSE(engine.text.readSkipStop);
  EXPECT_FALSE(engine.sound.cd.cdAudioOn);
  EXPECT_TRUE(checked(engine, CdOff));
  EXPECT_TRUE(engine.host.fullScreen);
  // The window itself must have switched, not only the engine's flag.
  EXPECT_TRUE(second.platform->isFullScreen());
  EXPECT_TRUE(checked(engine, Full));
  ASSERT_GT(engine.host.menu.fontCount, 0) << "no fixed-pitch Japanese face is installed";
  EXPECT_EQ(engine.fonts.defaultTextFace, engine.host.menu.fontList[0]);
  EXPECT_EQ(engine.host.menu.checkedFontItem, 0);
  // The three typed values go to voice, effects and music in that order.
  EXPECT_EQ(engine.sound.volumes.voiceAttenuation, 10);
  EXPECT_EQ(engine.sound.volumes.effectAttenuation, 20);
  EXPECT_EQ(engine.sound.volumes.musicAttenuation, 30);
}

// Three answers to the same question: yes with input left over, no, and yes as the very last line.
TEST(MenuBar, ResetAsksAndYesRestartsTheGame) {
  // %200 is global: it survives the reset and counts the starts.
  auto played = play("", "inc %200\nあ@\nend", waitMenu(Reset) + "+0 answer yes\n+100 click 1 1\n");
  // The first start makes it 1, the start after the reset 2. The later click ends the wait of the
  // restarted game, which then reaches `end`.
  ASSERT_EQ(played->run.status, base::ExitStatus::Normal);
  EXPECT_EQ(played->engine().variables.getNum(200), 2);
  ASSERT_EQ(played->platform->boxes.size(), 1u);
  EXPECT_EQ(played->platform->boxes[0], "リセット確認|リセットしますか？");

  auto declined = play("", "inc %200\nあ@\nend", waitMenu(Reset) + "+0 answer no\nwait click 1 1\n");
  // Declined, the game goes on from its wait, so `inc` has run only once.
  EXPECT_EQ(declined->engine().variables.getNum(200), 1);

  // Confirmed by the last line of input, the reset is still carried out; the run ends for want
  // of input at the wait the restarted game comes to.
  auto last = play("", "inc %200\nあ@\nend", waitMenu(Reset) + "+0 answer yes\n");
  EXPECT_EQ(last->run.status, base::ExitStatus::InputExhausted);
  EXPECT_EQ(last->engine().variables.getNum(200), 2);
  // The line あ@ was shown once before the reset and once after it: two lines.
  EXPECT_EQ(last->engine().text.displayedLines.size(), 2u);
}

// Both runs end with the normal status, so %1 has to tell them apart: it is set right after the
// wait, which only the declined game gets past.
TEST(MenuBar, EndAsksBeforeClosing) {
  auto declined = play("", "あ@\nmov %1,1\nend", waitMenu(End) + "+0 answer no\nwait click 1 1\n");
  EXPECT_EQ(declined->run.status, base::ExitStatus::Normal);
  EXPECT_EQ(declined->engine().variables.getNum(1), 1);
  auto confirmed = play("", "あ@\nmov %1,1\nend", waitMenu(End) + "+0 answer yes\n");
  EXPECT_EQ(confirmed->run.status, base::ExitStatus::Normal);
  EXPECT_EQ(confirmed->engine().variables.getNum(1), 0);
}

// `kidokuskip` turns the read flags on, and `isskip` reports right after the wait whether the game
// is skipping.
TEST(MenuBar, SkipRespectsTheReadSkipStopOnUnreadText) {
  // Unread text with the stop on: the skip item does nothing and the click ends the wait.
  auto stopped = play("kidokuskip", "あ@\nisskip %1\nend", waitMenu(Skip) + "wait click 1 1\n");
  EXPECT_EQ(stopped->engine().variables.getNum(1), 0);
  // With the stop off, skipping starts at once and ends the wait itself.
  auto skipping = play("kidokuskip", "あ@\nisskip %1\nend", waitMenu(ReadSkipStopOff) + waitMenu(Skip));
  // No click was sent, so a normal end means that skipping itself ended the wait.
  EXPECT_EQ(skipping->run.status, base::ExitStatus::Normal);
  EXPECT_EQ(skipping->engine().variables.getNum(1), 1);
  // Without read flags there is nothing to stop at.
  auto unflagged = play("", "あ@\nisskip %1\nend", waitMenu(Skip));
  // The stop was never switched off here, and skipping still starts.
  EXPECT_EQ(unflagged->engine().variables.getNum(1), 1);
}

TEST(MenuBar, ClickPageIsRefusedWhileAutoClickRuns) {
  // With an interval of 100000 the auto click is still running when the command arrives. The
  // refusal must leave both the setting and the mark where they were.
  auto played = play("", "autoclick 100000\nあ@\nend", menuAfter(10, ClickPage));
  EXPECT_FALSE(played->engine().text.clickPage);
  EXPECT_TRUE(checked(played->engine(), ClickDefault));
}

// Dialogs answered headless: ok keeps the values as they stand, cancel abandons, type moves.
TEST(SettingsDialogs, TextSpeedTakesThePositionOnlyWhenConfirmed) {
  // A typed position goes to the speed in use and to slot 0 alike.
  auto typed = play("", "あ@\nend", waitMenu(TextSpeedDialog) + "+0 type 55\nwait click 1 1\n");
  EXPECT_EQ(typed->engine().text.textSpeed, 55);
  EXPECT_EQ(typed->engine().text.speedSlots[0], 55);
  auto cancelled = play("", "あ@\nend", waitMenu(TextSpeedDialog) + "+0 answer cancel\nwait click 1 1\n");
  EXPECT_EQ(cancelled->engine().text.textSpeed, 20);
  // Slot 0 still reads 40 while the speed in use stands at 20: a cancelled dialog does not write
  // the slot.
  EXPECT_EQ(cancelled->engine().text.speedSlots[0], 40);
  auto confirmed = play("", "あ@\nend", waitMenu(TextSpeedDialog) + "+0 answer ok\nwait click 1 1\n");
  // Confirmed without typing, the dialog stores the position it opened at, so slot 0 goes from 40
  // to 20.
  EXPECT_EQ(confirmed->engine().text.speedSlots[0], 20);
  // Positions outside the range stop at its ends.
  auto beyond = play("", "あ@\nend", waitMenu(TextSpeedDialog) + "+0 type 1000\nwait click 1 1\n");
  // 1000 is past the end of the slider and is taken as 100, its highest position.
  EXPECT_EQ(beyond->engine().text.textSpeed, 100);
}

TEST(SettingsDialogs, AutoSpeedBeforeAnyRangeClampsTheTimeToZero) {
  auto played = play("", "あ@\nend", waitMenu(AutoSpeedDialog) + "+0 answer cancel\nwait click 1 1\n");
  // The script sets no range, and the time must be 0 even though the dialog was cancelled.
  EXPECT_EQ(played->engine().text.autoModeTime, 0);
}

TEST(SettingsDialogs, VolumeSlidersSetTheAttenuations) {
  auto played = play("", "あ@\nend", waitMenu(VolumeDialog) + "+0 type 10 20 30\nwait click 1 1\n");
  const sound::SoundState& sound = played->engine().sound;
  EXPECT_EQ(sound.volumes.voiceAttenuation, 10);
  EXPECT_EQ(sound.volumes.effectAttenuation, 20);
  EXPECT_EQ(sound.volumes.musicAttenuation, 30);
  // The music slider sets two fields: the chosen attenuation and the one in force now.
  EXPECT_EQ(sound.volumes.currentMusicAttenuation, 30);
  auto cancelled = play("", "あ@\nend", waitMenu(VolumeDialog) + "+0 answer cancel\nwait click 1 1\n");
  // Cancelled, the voice volume stays at the 0 it started with.
  EXPECT_EQ(cancelled->engine().sound.volumes.voiceAttenuation, 0);
}

TEST(SettingsDialogs, ADisabledMusicSliderKeepsTheMusicVolume) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(""));
  // The game is prepared but not played, so the switches can be set by hand and the dialog called
  // directly. Its answer is the only line of input.
  InProcessRun run = prepareInProcess(game, std::make_unique<RecordingPlatform>("+0 type 10 20 30\n"));
  run.engine->sound.switches.musicSliderDisabled = true;
  // Both music fields get a value other than the typed 30, so that a write from the disabled
  // slider would be noticed.
  run.engine->sound.volumes.musicAttenuation = run.engine->sound.volumes.currentMusicAttenuation = 70;
  host::volumeDialog(*run.engine);
  EXPECT_EQ(run.engine->sound.volumes.voiceAttenuation, 10);
  EXPECT_EQ(run.engine->sound.volumes.effectAttenuation, 20);
  // The third typed number is dropped: the music stays at 70 while the two sliders before it take
  // 10 and 20.
  EXPECT_EQ(run.engine->sound.volumes.musicAttenuation, 70);
}

TEST(SettingsDialogs, VersionBoxShowsBothVersionTexts) {
  auto played = play("versionstr \"一行目\",\"二行目\"", "あ@\nend", waitMenu(Version) + "+0 answer ok\nwait click 1 1\n");
  ASSERT_EQ(played->platform->boxes.size(), 1u);
  // The two arguments of `versionstr` are joined by a line break.
  EXPECT_EQ(played->platform->boxes[0], "バージョン情報|一行目\n二行目");
}

TEST(SettingsDialogs, TheSystemCallsSaveAndLoadDialogsOpenInTheirFormAndChangeNothing) {
  // The first dialog, for saving, is confirmed and the second, for loading, is cancelled; neither
  // answer may have an effect.
  auto played = play("", "systemcall savedlg,\"\"\nsystemcall loaddlg,\"\"\nmov %1,1\nend",
                     "wait answer ok\nwait answer cancel\n");
  ASSERT_FALSE(played->run.error);
  EXPECT_EQ(played->platform->lists, (std::vector<std::string>{"セーブメニュー|セーブ", "ロードメニュー|ロード"}));
  // Reached only if the script goes on after both dialogs.
  EXPECT_EQ(played->engine().variables.getNum(1), 1);
  // Confirming the save form must not write a save file.
  EXPECT_FALSE(std::filesystem::exists(played->game.path() / "save1.dat"));
}

TEST(SettingsDialogs, CdDriveDialogChoosesTheDefaultDevice) {
  // A list dialog is answered with words here, where the sliders take numbers.
  auto played = play("", "あ@\nend", waitMenu(CdDrive) + "+0 type デフォルト\nwait click 1 1\n");
  EXPECT_EQ(played->engine().sound.cd.cdDrive, "");
}

TEST(SettingsDialogs, VariableEditorOfDebugModeSetsAVariable) {
  // The file has to exist before the engine starts, so it is written through `prepare`.
  auto debugMode = [](GameFolder& game) { game.writeBytes("debug.314", ""); };
  // In debug mode the Version command opens two entries in turn, the variable's number and then
  // its value, so 7 and -123 put -123 into %7.
  auto edited = play("", "あ@\nend", waitMenu(Version) + "+0 type 7\n+0 type -123\nwait click 1 1\n", debugMode);
  EXPECT_EQ(edited->engine().variables.getNum(7), -123);
  // The editor takes the place of the version box, which must not appear as well.
  EXPECT_TRUE(edited->platform->boxes.empty());
  // Cancel in the second entry abandons the edit; a number outside the store changes nothing.
  auto cancelled = play("", "あ@\nend", waitMenu(Version) + "+0 type 7\n+0 answer cancel\nwait click 1 1\n", debugMode);
  EXPECT_EQ(cancelled->engine().variables.getNum(7), 0);
  // Only the normal end is asked for: a number that is out of range must not stop the game.
  auto outside = play("", "あ@\nend", waitMenu(Version) + "+0 type 5000\n+0 type 1\nwait click 1 1\n", debugMode);
  EXPECT_EQ(outside->run.status, base::ExitStatus::Normal);
}

TEST(StandardMenu, WithoutAutoModeTheAutoItemAndVolumeDialogGo) {
  auto plain = play("", "end", "");
  const host::MenuLevel& bar = plain->engine().host.menu.bar;
  EXPECT_EQ(captions(bar), (std::vector<std::string>{"画面", "フォント", "表示形式", "文字速度", "ボリューム",
                                                     "選択肢まで進む", "プレイ", "CD-DA", "バージョン情報", "終了"}));
  // The volume popup, fifth on the bar, offers only its switches; the item for the dialog is
  // missing.
  EXPECT_EQ(captions(bar[4].items), (std::vector<std::string>{"オン", "オフ", "非アクティブ時は消音"}));
  // The window is given the same bar.
  ASSERT_EQ(plain->platform->menuBar().size(), bar.size());
  // On the platform's side the captions are UTF-8 already and need no conversion.
  EXPECT_EQ(plain->platform->menuBar()[0].captionUtf8, "画面");
  EXPECT_EQ(plain->platform->menuStrip(), platform::MenuStrip::Shown);

  auto extended = play("mode_ext", "end", "");
  // `mode_ext` is enough to bring both items back.
  EXPECT_TRUE(host::containsItem(extended->engine().host.menu.bar, Auto));
  EXPECT_TRUE(host::containsItem(extended->engine().host.menu.bar, VolumeDialog));
}

TEST(StandardMenu, FontPopupListsTheFixedPitchFacesAboveTheDefault) {
  auto played = play("", "end", "");
  const host::MenuState& menu = played->engine().host.menu;
  const host::MenuLevel& fonts = menu.bar[1].items;
  // One entry for each face and one for the default: three faces would make four entries, with ids
  // 0, 1, 2 and DefaultFont. With no face installed the loop is skipped and the default stands
  // alone.
  ASSERT_EQ(static_cast<int>(fonts.size()), menu.fontCount + 1);
  for (int id = 0; id < menu.fontCount; ++id) {
    EXPECT_EQ(fonts[id].commandId, id);
    EXPECT_EQ(fonts[id].caption, menu.fontList[id]);
  }
  EXPECT_EQ(fonts.back().commandId, DefaultFont);
  // No font was chosen in this run, so the mark is on the default.
  EXPECT_TRUE(fonts.back().checked);
}

// Each insertion goes to the front of its level: 終わる, 全画面, 設定 come out as 設定, 全画面, 終わる. The final
// 1 puts an item one level down, into the popup 設定, which must already be there. Command names are
// accepted in upper, lower or mixed case.
TEST(MenuCustomisation, InsertionsAtOneLevelComeOutReversed) {
  auto played = play("resetmenu\ninsertmenu \"終わる\",END\ninsertmenu \"全画面\",full\ninsertmenu \"設定\",sub\n"
                     "insertmenu \"速度\",textspeed,1\ninsertmenu \"遅く\",TextSlow,1",
                     "end", "");
  ASSERT_FALSE(played->run.error);
  const host::MenuLevel& bar = played->engine().host.menu.bar;
  EXPECT_EQ(captions(bar), (std::vector<std::string>{"設定", "全画面", "終わる"}));
  EXPECT_EQ(bar[1].commandId, Full);
  EXPECT_EQ(bar[2].commandId, End);
  EXPECT_EQ(captions(bar[0].items), (std::vector<std::string>{"遅く", "速度"}));
  EXPECT_EQ(bar[0].items[1].commandId, TextSpeedDialog);
  // Set by the engine because the script has put speed items of its own on the bar.
  EXPECT_TRUE(played->engine().text.customSpeedMenu);
  // After `game`, the check marks follow the settings: the speed is the middle one, not slow.
  EXPECT_FALSE(bar[0].items[0].checked);
  // This bar has no Window item, so the second half holds; a mark is asked for only where there is
  // an item to carry it.
  EXPECT_TRUE(host::isChecked(bar, Window) || !host::containsItem(bar, Window));
}

TEST(MenuCustomisation, SyncedChecksFollowTheSettings) {
  // No menu command is posted. The marks have to come from the settings a game starts with: middle
  // speed, a window, and the default click.
  auto played = play("resetmenu\ninsertmenu \"普通\",textmiddle\ninsertmenu \"窓\",window\ninsertmenu \"既定\",clickdef",
                     "あ@\nend", "wait click 1 1\n");
  const host::MenuLevel& bar = played->engine().host.menu.bar;
  EXPECT_TRUE(host::isChecked(bar, TextMiddle));
  EXPECT_TRUE(host::isChecked(bar, Window));
  EXPECT_TRUE(host::isChecked(bar, ClickDefault));
}

TEST(MenuCustomisation, ADepthWithoutAPopupInsertsNothing) {
  // 終了 is a plain item, so there is no popup at depth 1 to take "x", let alone one at depth 3 for
  // "y". Both are dropped without an error, and the bar keeps its one entry.
  auto played = play("resetmenu\ninsertmenu \"終了\",end\ninsertmenu \"x\",skip,1\ninsertmenu \"y\",skip,3", "end", "");
  ASSERT_FALSE(played->run.error);
  EXPECT_EQ(captions(played->engine().host.menu.bar), (std::vector<std::string>{"終了"}));
}

TEST(MenuCustomisation, AFontPopupHoldsTheFacesAndTheCheckedDefault) {
  // The script inserts only the popup; the engine fills it with the faces and the default.
  auto played = play("resetmenu\ninsertmenu \"書体\",font", "end", "");
  const host::MenuState& menu = played->engine().host.menu;
  ASSERT_EQ(menu.bar.size(), 1u);
  ASSERT_TRUE(menu.bar[0].popup);
  const host::MenuLevel& fonts = menu.bar[0].items;
  ASSERT_EQ(static_cast<int>(fonts.size()), menu.fontCount + 1);
  EXPECT_EQ(fonts.back().commandId, DefaultFont);
  EXPECT_TRUE(fonts.back().checked);
}

TEST(MenuCustomisation, MenuCommandsOfTheScriptAreCarriedOutBeforeItGoesOn) {
  // The script has no wait at all, so the settings can only have changed if the commands are
  // carried out while it runs. Auto mode comes on here without `automode` in the define section.
  auto played = play("", "menu_click_page\nmenu_cd_off\nmenu_automode\nend", "");
  EXPECT_TRUE(played->engine().text.clickPage);
  EXPECT_FALSE(played->engine().sound.cd.cdAudioOn);
  EXPECT_TRUE(played->engine().script.autoMode);
}

TEST(MenuCustomisation, MenuClickDefAndMenuDwavvolPostTheirCommands) {
  // `menu_click_page` goes first so that `menu_click_def` has something to undo. `menu_dwavvol`
  // opens the volume dialog, which takes the `type` line as its answer.
  auto played = play("", "menu_click_page\nmenu_click_def\nmenu_dwavvol\nend", "+0 type 10 20 30\n");
  ASSERT_EQ(played->run.status, base::ExitStatus::Normal);
  EXPECT_FALSE(played->engine().text.clickPage);
  EXPECT_TRUE(checked(played->engine(), ClickDefault));
  EXPECT_EQ(played->engine().sound.volumes.voiceAttenuation, 10);
  EXPECT_EQ(played->engine().sound.volumes.musicAttenuation, 30);
}

TEST(MenuCustomisation, KillmenuRemovesAnItemOfTheStandardMenu) {
  // Entry 0 is 画面, so フォント moves to the front. 50 lies past the ten entries of the bar and must
  // not disturb that.
  auto played = play("killmenu 0\nkillmenu 50", "end", "");
  EXPECT_EQ(captions(played->engine().host.menu.bar).front(), "フォント");
}

TEST(MenuCustomisation, DeletemenuLeavesNoMenuStrip) {
  auto played = play("deletemenu", "end", "");
  EXPECT_EQ(played->platform->menuStrip(), platform::MenuStrip::None);
}

TEST(MenuCustomisation, DefaultfontIsTheFaceOfGameAndOfTheDefaultItem) {
  // `setfont` comes later but does not replace the face named by `defaultfont`. This run goes to
  // another face and back through the default item; the one below posts no command and shows the
  // face the game starts with.
  auto played = play("defaultfont \"ＭＳ 明朝\"\nsetfont \"ＭＳ ゴシック\"", "あ@\nend",
                     waitMenu(kFirstFontItem) + waitMenu(DefaultFont) + "wait click 1 1\n");
  EXPECT_EQ(played->engine().fonts.defaultTextFace, sjis("ＭＳ 明朝"));
  auto atGame = play("defaultfont \"ＭＳ 明朝\"\nsetfont \"ＭＳ ゴシック\"", "end", "");
  EXPECT_EQ(atGame->engine().fonts.defaultTextFace, sjis("ＭＳ 明朝"));
}

class MenuScripts : public ::testing::TestWithParam<ScriptCase> {};

// Runs the row's script and compares how it ended, by error message or by variables, with what the
// row expects.
TEST_P(MenuScripts, EndAsExpected) { expectOutcome(GetParam()); }

// Rows that succeed list the variables they expect: %2 is 0 once the window is back and does not
// appear, while %3=1 shows that the script got to its end. The two `menu_end` rows differ only in
// the answer, and only the declined one reaches its `mov`.
INSTANTIATE_TEST_SUITE_P(
    Host, MenuScripts,
    ::testing::Values(
        ScriptCase{"insertmenu_needs_resetmenu", "insertmenu \"a\",end", "end",
                   "エラー: resetmenuを使わないとメニューをカスタムできません。"},
        ScriptCase{"resetmenu_only_once", "resetmenu\nresetmenu", "end", "エラー: resetmenuは一度だけしか使えません。"},
        ScriptCase{"an_unknown_menu_name", "resetmenu\ninsertmenu \"a\",nothing", "end",
                   "エラー: メニューカスタマイズ指定が間違っています。"},
        ScriptCase{"menu_full_and_menu_window", "", "menu_full\nisfull %1\nmenu_window\nisfull %2\nmov %3,1\nend",
                   "%1=1\n%3=1\n"},
        ScriptCase{"menu_end_declined_goes_on", "", "menu_end\nmov %1,1\nend", "%1=1\n", "+0 answer no\n"},
        ScriptCase{"menu_end_confirmed_ends", "", "menu_end\nmov %1,1\nend", "", "+0 answer yes\n"},
        ScriptCase{"menu_cd_off_and_on_go_on", "", "menu_cd_off\nmenu_cd_on\nmov %1,1\nend", "%1=1\n"}),
    CaseName());

}  // namespace
}  // namespace torvane::testing
