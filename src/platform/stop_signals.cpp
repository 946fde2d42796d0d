#include "platform/stop_signals.h"

#include "base/exit_status.h"
#include "platform/forked_helper.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

namespace torvane::platform {
namespace {

std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch a lock-free atomic");
pid_t catchingProcess = 0;

// Fixed storage, since the handler may neither allocate nor follow pointers that may be freed.
struct LockFile {
  std::atomic<bool> known{false};
  int folderDescriptor = -1;
  int descriptor = -1;
  char name[NAME_MAX + 1] = {};
} lockFile;

struct Folder {
  std::atomic<bool> known{false};
  char path[PATH_MAX] = {};
} temporaryFolder;

void copyBounded(char* destination, size_t capacity, const std::string& text) {
  size_t length = std::min(text.size(), capacity - 1);
  std::memcpy(destination, text.data(), length);
  destination[length] = '\0';
}

// --- the end at once: system calls only ---

void removeLockFile() {
  if (!lockFile.known.load()) return;
  // As the ordinary release does: only while the name is still the file this run locked.
  struct stat named {}, opened {};
  if (fstatat(lockFile.folderDescriptor, lockFile.name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      fstat(lockFile.descriptor, &opened) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
    unlinkat(lockFile.folderDescriptor, lockFile.name, 0);
}

constexpr int kDeepestFolder = 32;

void removeTree(int parent, const char* name, int depth) {
  if (unlinkat(parent, name, 0) == 0 || depth > kDeepestFolder) return;
  int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  // Removing entries while reading the listing may skip some: it is read again, a few times
  // at most, so that an entry that cannot be removed does not hold the end.
  bool removedAny = true;
  for (int pass = 0; pass < 4 && removedAny; ++pass) {
    removedAny = false;
    lseek(folder, 0, SEEK_SET);
    char listing[2048];
    ssize_t length;
    while ((length = getdents64(folder, listing, sizeof listing)) > 0) {
      for (ssize_t at = 0; at < length;) {
        const auto* entry = reinterpret_cast<const dirent64*>(listing + at);
        at += entry->d_reclen;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        removeTree(folder, entry->d_name, depth + 1);
        removedAny = true;
      }
    }
    if (unlinkat(parent, name, AT_REMOVEDIR) == 0) break;
  }
  close(folder);
}

[[noreturn]] void endAtOnce(int signal) {
  endForkedHelper();
  removeLockFile();
  if (temporaryFolder.known.load()) removeTree(AT_FDCWD, temporaryFolder.path, 0);
  _exit(static_cast<int>(base::ExitStatus::Signalled) + signal);
}

void onStopSignal(int signal) {
  // A process forked by a library without our say inherits this handler: it ends as it would
  // have without it, and touches nothing of the run's.
  if (getpid() != catchingProcess) {
    std::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  int none = 0;
  if (stopSignal.compare_exchange_strong(none, signal)) {
    endForkedHelper();
    return;
  }
  if (none == signal) endAtOnce(signal);
}

}  // namespace

void catchStopSignals() {
  catchingProcess = getpid();
  guardForkedHelpers();
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  // No SA_RESTART: a blocking call returns early and the caller looks at the note sooner.
  action.sa_flags = 0;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int pendingStopSignal() { return stopSignal.load(std::memory_order_relaxed); }

void checkStopSignal() {
  if (int signal = pendingStopSignal()) throw base::ProgramExit{base::ExitStatus::Signalled, signal};
}

void removeLockFileAtAbruptEnd(int folderDescriptor, const std::string& name, int descriptor) {
  lockFile.known.store(false);
  lockFile.folderDescriptor = folderDescriptor;
  lockFile.descriptor = descriptor;
  copyBounded(lockFile.name, sizeof lockFile.name, name);
  lockFile.known.store(true);
}

void forgetLockFileAtAbruptEnd() { lockFile.known.store(false); }

void removeFolderAtAbruptEnd(const std::string& path) {
  temporaryFolder.known.store(false);
  copyBounded(temporaryFolder.path, sizeof temporaryFolder.path, path);
  temporaryFolder.known.store(true);
}

void forgetFolderAtAbruptEnd() { temporaryFolder.known.store(false); }

}  // namespace torvane::platform
