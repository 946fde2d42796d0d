#pragma once
// The files shared by every slot and kept between runs: gloval.sav (global variables),
// kidoku.dat (read flags), envdata (the player's preferences) and the two name logs.

namespace torvane {
class Engine;
}

namespace torvane::save {

// Engine-start values of the save settings (the save folder stays: it comes from envdata).
void setSaveEngineStartValues(Engine& engine);

// Writes kidoku.dat when the read flags exist, gloval.sav with globalon, envdata, and the name
// logs whose switches are on. A file that cannot be written keeps its old contents and is
// reported on stderr. Every end of the program calls it, and the long waits.
void saveGlobalData(Engine& engine);

// Start-up, before anything else is read: the save folder stored in envdata.
void loadEnvironmentFolder(Engine& engine);
// Start-up, after the script: locals cleared, globals from gloval.sav (0 and empty without it).
// At a definereset the globals in memory are newer than any file and stay.
enum class Initialisation { First, Again };
void loadGlobals(Engine& engine, Initialisation initialisation);
// Start-up, after the *define block: the name logs whose switches are on.
void loadNameLogs(Engine& engine);
// Start-up, after the *define block: the preferences of envdata, applied.
void loadEnvironment(Engine& engine);
// kidokuskip: the read-flag array, cleared, then filled from kidoku.dat.
void loadReadFlags(Engine& engine);

}  // namespace torvane::save
