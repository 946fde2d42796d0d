/*
 * Maps script library names to shared objects and resolves their entry points. Failed loads are
 * remembered as null handles and count towards the capacity, so a library is not tried again until
 * unloadAll empties the list.
 */
#include "plugin/library_cache.h"

#include "base/sjis_text.h"

#include <dlfcn.h>

namespace torvane::plugin {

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
  void* handle = nullptr;
  if (auto path = files_.find(sharedObjectName(libraryName))) handle = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  libraries_.push_back({libraryName, handle});
  return handle;
}

void* LibraryCache::entryPoint(const std::string& libraryName, const char* symbol) {
  void* handle = load(libraryName);
  return handle ? dlsym(handle, symbol) : nullptr;
}

void LibraryCache::unloadAll() {
  // Entry points obtained earlier must not be called after this.
  for (Library& library : libraries_)
    if (library.handle) dlclose(library.handle);
  libraries_.clear();
}

}  // namespace torvane::plugin
