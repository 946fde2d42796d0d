// The check a plug-in file passes before the dynamic loader sees it, over any bytes: it never
// reads outside them, and it says the same of the bytes in memory as of the file that holds them.

#include "plugin/shared_object_check.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvane;
  const bool fits = plugin::elfLayoutFits({data, size});
  static const int file = memfd_create("shared-object", MFD_CLOEXEC);
  if (file < 0 || ftruncate(file, 0) != 0) std::abort();
  size_t written = 0;
  while (written < size) {
    ssize_t step = pwrite(file, data + written, size - written, static_cast<off_t>(written));
    if (step <= 0) std::abort();
    written += static_cast<size_t>(step);
  }
  if (plugin::sharedObjectFits(file) != fits) std::abort();
  return 0;
}
