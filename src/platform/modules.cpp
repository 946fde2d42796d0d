/*
 * Finds shared modules in a list of folders, opens them with dlopen and hands out the addresses of
 * their symbols. A request takes the lock and looks in a table keyed by module name; the folders
 * are searched only when the name is not there yet. The outcome stays in the table, failure
 * included, so a module added later is not noticed by a running program.
 */
#include "platform/modules.h"

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <system_error>

namespace torvane::platform {
namespace {

struct LoadedModule {
  void* handle = nullptr;
  std::string reason;  // why there is no handle
};

// Held through dlopen too, so two threads cannot load one module twice. It is not recursive: a
// module's initialisers must not call moduleSymbol.
std::mutex modulesMutex;
std::map<std::string, LoadedModule> loadedModules;

std::string foldersText() {
  std::string text;
  for (const std::filesystem::path& folder : moduleFolders()) text += (text.empty() ? "" : ", ") + folder.string();
  return text;
}

LoadedModule load(const std::string& name) {
  const std::string file = name + ".so";
  std::error_code error;
  for (const std::filesystem::path& folder : moduleFolders()) {
    const std::filesystem::path path = folder / file;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    // Its own libraries stay out of the program's namespace.
    if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return {handle, {}};
    // The first file found decides: when it fails to load, later folders are not tried. Reading
    // dlerror clears it, hence the single call.
    const char* failure = ::dlerror();
    return {nullptr, path.string() + " cannot be loaded: " + (failure ? failure : "unknown error")};
  }
  return {nullptr, "the module " + file + " is not installed (looked in " + foldersText() + ")"};
}

bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  // Compares whole components without touching the disk: against /a/b, /a/b/c gives "c" and is
  // inside, /a/bc gives "../bc" and is not.
  const std::filesystem::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::vector<std::filesystem::path> moduleFolders() {
  std::vector<std::filesystem::path> folders;
  auto add = [&folders](const std::filesystem::path& folder) {
    // Normalised so that two spellings of one folder, such as /a/bin/../lib and /a/lib, are listed
    // once.
    const std::filesystem::path path = folder.lexically_normal();
    if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
  };
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) add(program.parent_path() / TORVANE_MODULE_RELATIVE_DIR);
  // The build tree only for programs inside it (benchmarks, fuzz targets): an installed program
  // never loads code from wherever it happened to be built.
  if (!error && isInside(program.lexically_normal(), std::filesystem::path(TORVANE_BUILD_TREE).lexically_normal()))
    add(TORVANE_BUILD_MODULE_DIR);
  add(TORVANE_INSTALLED_MODULE_DIR);
  return folders;
}

void* moduleSymbol(const std::string& name, const char* symbol, std::string& reason) {
  std::lock_guard lock(modulesMutex);
  auto found = loadedModules.find(name);
  if (found == loadedModules.end()) found = loadedModules.emplace(name, load(name)).first;
  const LoadedModule& module = found->second;
  if (!module.handle) {
    reason = module.reason;
    return nullptr;
  }
  void* address = ::dlsym(module.handle, symbol);
  if (!address) reason = "the module " + name + ".so has no " + symbol + " (it belongs to another version)";
  return address;
}

}  // namespace torvane::platform
