#pragma once
// The EngineState: one member per subsystem, each owning the fields of its part of the system.

#include "access/access_state.h"
#include "archive/archive_set.h"
#include "base/game_files.h"
#include "base/minstd_random.h"
#include "graphics/graphics_state.h"
#include "graphics/surface.h"
#include "host/host_state.h"
#include "loop/loop_state.h"
#include "movie/movie_state.h"
#include "platform/platform.h"
#include "plugin/host_callbacks.h"
#include "plugin/library_cache.h"
#include "plugin/plugin_state.h"
#include "save/name_logs.h"
#include "save/save_state.h"
#include "script/call_stack.h"
#include "script/debug_window.h"
#include "script/input_dialog.h"
#include "script/return_registers.h"
#include "script/script_state.h"
#include "script/subroutines.h"
#include "script/variables.h"
#include "sound/sound_state.h"
#include "text/font_settings.h"
#include "text/glyph_renderer.h"
#include "text/overlay_font.h"
#include "text/log_state.h"
#include "text/text_state.h"
#include "text/wait_state.h"
#include "ui/ui_state.h"


namespace torvane {

// What a lower layer calls in the layers above it; the host connects them when the engine is made.
struct LayerHooks {
  loop::LoopHooks loop;
  script::ScriptHooks script;
  graphics::GraphicsHooks graphics;
  sound::SoundHooks sound;
  text::TextHooks text;
  ui::UiHooks ui;
};

class Engine {
 public:
  Engine(platform::Platform& platform, std::filesystem::path gameFolder);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  platform::Platform& platform;
  LayerHooks hooks;
  base::GameFiles files;

  host::HostState host;
  loop::LoopState loop;
  script::ScriptState script;
  script::VariableStore variables;
  script::CallStack callStack;
  script::Subroutines subroutines;
  script::ReturnRegisters returnRegisters;
  script::InputDialogSettings inputDialog;
  script::ErrorSettings errors;
  script::DebugWindowState debugWindow;
  save::NameLogs nameLogs;
  save::SaveState saves;
  text::TextState text;
  text::FontSettings fonts;
  text::GlyphRenderer glyphs;
  // The number overlay and the font utilities choose their own fonts; they keep the text's.
  text::OverlayFont overlayGlyphs;
  // String sprites have a renderer of their own too.
  text::GlyphRenderer stringSpriteGlyphs;
  text::TextWaitState waits;
  text::TextLog log;
  ui::UiState ui;
  sound::SoundState sound;
  movie::MovieState movie;
  archive::ArchiveSet archive;
  graphics::Surface screenSurface;  // the ScreenSurface: what the window is painted from
  graphics::GraphicsState graphics;
  plugin::LibraryCache libraries{files};
  plugin::PluginState plugins;
  access::AccessState access;

  // The script's pseudo-random generator: 15-bit values.
  base::MinStdRandom random;
  int nextRandom() { return static_cast<int>(random() & 0x7FFF); }

  // Last, so the callbacks stop reaching the engine before any part of it goes.
  plugin::CallbackEngine callbacks{*this};
};

}  // namespace torvane
