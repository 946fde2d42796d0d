#pragma once
// Plug-in libraries, loaded once by file name and kept until the program ends. A script's
// "name.dll" loads "name.so" from the game folder (any letter case).

#include "base/game_files.h"

#include <string>
#include <vector>

namespace torvane::plugin {

// The file a script's library name loads: "effect.dll" is shipped for this platform as "effect.so".
std::string sharedObjectName(const std::string& libraryName);

class LibraryCache {
 public:
  static constexpr int kCapacity = 256;

  explicit LibraryCache(const base::GameFiles& files) : files_(files) {}
  ~LibraryCache();
  LibraryCache(const LibraryCache&) = delete;
  LibraryCache& operator=(const LibraryCache&) = delete;

  // The entry point `symbol` of the library named as the script names it (Shift-JIS, exact
  // comparison of names already loaded); null when the library or the entry is missing, or
  // the cache is full.
  void* entryPoint(const std::string& libraryName, const char* symbol);
  void unloadAll();

 private:
  struct Library {
    std::string name;
    void* handle = nullptr;  // null: could not be loaded, and stays so
    int descriptor = -1;     // the file as checked and loaded, open while it is loaded
  };
  void* load(const std::string& libraryName);

  const base::GameFiles& files_;
  std::vector<Library> libraries_;
};

}  // namespace torvane::plugin
