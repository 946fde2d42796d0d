// A browser tab starts no other programs: the calls emscripten's C library leaves out fail as
// they do on a system without processes, so `shell` and the helpers report that they could
// not start.

#include <cerrno>
#include <spawn.h>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
  return ENOSYS;
}

extern "C" int prctl(int, ...) {
  errno = ENOSYS;
  return -1;
}
