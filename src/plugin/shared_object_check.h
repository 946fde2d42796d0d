#pragma once
// Whether a plug-in file can be handed to the dynamic loader. The loader maps the segments its
// ELF program headers name and trusts that they lie inside the file: a file cut short is
// mapped past its end, and the first touch of such a page kills the process with SIGBUS.

#include <cstdint>
#include <span>

namespace torvane::plugin {

// The bytes of a whole file are a shared object whose ELF header, program header table and the
// file part of every segment the table describes lie inside the file.
bool elfLayoutFits(std::span<const uint8_t> file);

// The same for an open file: a regular file whose layout fits. Only the headers are read.
bool sharedObjectFits(int descriptor);

}  // namespace torvane::plugin
