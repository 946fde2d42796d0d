#include "platform/modules.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <system_error>

namespace torvane::platform {
namespace {

struct LoadedModule {
  void* handle = nullptr;
  std::string reason;  // why there is no handle
};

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
    const char* failure = ::dlerror();
    return {nullptr, path.string() + " cannot be loaded: " + (failure ? failure : "unknown error")};
  }
  return {nullptr, "the module " + file + " is not installed (looked in " + foldersText() + ")"};
}

}  // namespace

std::vector<std::filesystem::path> moduleFolders() {
  std::vector<std::filesystem::path> folders;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) folders.push_back((program.parent_path() / TORVANE_MODULE_RELATIVE_DIR).lexically_normal());
  for (const char* folder : {TORVANE_BUILD_MODULE_DIR, TORVANE_INSTALLED_MODULE_DIR}) {
    const std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
    bool known = false;
    for (const std::filesystem::path& seen : folders) known = known || seen == path;
    if (!known) folders.push_back(path);
  }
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
