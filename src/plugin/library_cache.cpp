#include "plugin/library_cache.h"

#include "base/sjis_text.h"
#include "plugin/shared_object_check.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace torvane::plugin {
namespace {

// The loader is given the very file that was checked, through its descriptor, so that nothing
// can put another file at the name in between. Opening does not wait for a writer when the
// name is a pipe, which the check then refuses. The descriptor stays open while the library
// is loaded: the loader knows libraries by the name they were opened with, so no two loaded
// libraries may share a descriptor number.
struct LoadedFile {
  void* handle = nullptr;
  int descriptor = -1;
};

std::string openedName(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

LoadedFile loadChecked(const std::string& path) {
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return {};
  void* handle = nullptr;
  if (sharedObjectFits(descriptor)) handle = dlopen(openedName(descriptor).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    ::close(descriptor);
    return {};
  }
  return {handle, descriptor};
}

// A library the loader keeps after the last close (one with unique symbols, say) keeps the name
// it was opened by: its descriptor then stays open, so that no later library gets that number
// and with it the kept one.
void unload(void* handle, int descriptor) {
  if (handle) dlclose(handle);
  if (descriptor < 0) return;
  if (void* kept = dlopen(openedName(descriptor).c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
    dlclose(kept);
    return;
  }
  ::close(descriptor);
}

}  // namespace

std::string sharedObjectName(const std::string& libraryName) {
  std::string name = libraryName;
  if (name.size() >= 4) {
    // "Effect.DLL" becomes "Effect.so"; a name without that ending passes unchanged.
    if (base::lowerAscii(name.substr(name.size() - 4)) == ".dll") name = name.substr(0, name.size() - 4) + ".so";
  }
  return name;
}

LibraryCache::~LibraryCache() { unloadAll(); }

void* LibraryCache::load(const std::string& libraryName) {
  for (const Library& library : libraries_)
    if (library.name == libraryName) return library.handle;
  if (static_cast<int>(libraries_.size()) >= kCapacity) return nullptr;
  LoadedFile loaded;
  if (auto path = files_.find(sharedObjectName(libraryName))) loaded = loadChecked(path->string());
  libraries_.push_back({libraryName, loaded.handle, loaded.descriptor});
  return loaded.handle;
}

void* LibraryCache::entryPoint(const std::string& libraryName, const char* symbol) {
  void* handle = load(libraryName);
  return handle ? dlsym(handle, symbol) : nullptr;
}

void LibraryCache::unloadAll() {
  for (const Library& library : libraries_) unload(library.handle, library.descriptor);
  libraries_.clear();
}

}  // namespace torvane::plugin
