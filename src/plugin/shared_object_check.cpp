#include "plugin/shared_object_check.h"

#include "base/byte_reader.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

namespace torvane::plugin {
namespace {

constexpr size_t kWideHeaderSize = sizeof(Elf64_Ehdr);

// The fields of either ELF class, in either byte order.
class ElfFields {
 public:
  ElfFields(std::span<const uint8_t> bytes, bool wide, bool bigEndian)
      : reader_(bytes), wide_(wide), bigEndian_(bigEndian) {}
  void seek(size_t position) { reader_.seek(position); }
  uint16_t half() { return bigEndian_ ? reader_.u16be() : reader_.u16le(); }
  uint32_t word() { return bigEndian_ ? reader_.u32be() : reader_.u32le(); }
  // An address, offset or size: 32 or 64 bits by the class.
  uint64_t address() {
    if (!wide_) return word();
    uint64_t first = word(), second = word();
    return bigEndian_ ? first << 32 | second : second << 32 | first;
  }
  bool overrun() const { return reader_.overrun(); }

 private:
  base::ByteReader reader_;
  bool wide_, bigEndian_;
};

struct ProgramHeaderTable {
  uint64_t offset = 0;
  uint64_t size = 0;
  bool wide = false;
  bool bigEndian = false;
};

bool rangeInside(uint64_t offset, uint64_t size, uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

// Where the program headers lie, from the ELF header at the start of `bytes`; nothing when the
// header is not a shared object's or the table does not lie inside the file.
std::optional<ProgramHeaderTable> programHeaderTable(std::span<const uint8_t> bytes, uint64_t fileSize) {
  if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0) return std::nullopt;
  const uint8_t elfClass = bytes[EI_CLASS], order = bytes[EI_DATA];
  if ((elfClass != ELFCLASS32 && elfClass != ELFCLASS64) || (order != ELFDATA2LSB && order != ELFDATA2MSB))
    return std::nullopt;
  ProgramHeaderTable table;
  table.wide = elfClass == ELFCLASS64;
  table.bigEndian = order == ELFDATA2MSB;
  const size_t headerSize = table.wide ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr);
  if (!rangeInside(0, headerSize, fileSize)) return std::nullopt;
  ElfFields fields(bytes.first(std::min(bytes.size(), headerSize)), table.wide, table.bigEndian);
  fields.seek(EI_NIDENT);
  const uint16_t type = fields.half();
  fields.half();  // machine: the loader refuses another machine's file by itself
  fields.word();  // version
  fields.address();  // entry
  table.offset = fields.address();
  fields.address();  // section headers: the loader does not read them
  fields.word();     // flags
  fields.half();     // header size
  const uint16_t entrySize = fields.half();
  const uint16_t count = fields.half();
  const size_t expectedEntrySize = table.wide ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr);
  if (fields.overrun() || type != ET_DYN || entrySize != expectedEntrySize || count == 0 || count == PN_XNUM)
    return std::nullopt;
  table.size = static_cast<uint64_t>(count) * entrySize;
  if (!rangeInside(table.offset, table.size, fileSize)) return std::nullopt;
  return table;
}

// Every segment's file part lies inside the file, and there is something to load.
bool segmentsFit(const ProgramHeaderTable& table, std::span<const uint8_t> entries, uint64_t fileSize) {
  ElfFields fields(entries, table.wide, table.bigEndian);
  const size_t entrySize = table.wide ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr);
  bool loadable = false;
  for (size_t at = 0; at + entrySize <= entries.size(); at += entrySize) {
    fields.seek(at);
    const uint32_t type = fields.word();
    uint64_t offset = 0, fileBytes = 0;
    if (table.wide) {
      fields.word();  // flags
      offset = fields.address();
      fields.address();  // virtual address
      fields.address();  // physical address
      fileBytes = fields.address();
    } else {
      offset = fields.address();
      fields.address();
      fields.address();
      fileBytes = fields.address();
    }
    if (fields.overrun() || (fileBytes > 0 && !rangeInside(offset, fileBytes, fileSize))) return false;
    loadable = loadable || type == PT_LOAD;
  }
  return loadable;
}

bool readAt(int descriptor, uint64_t offset, std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = pread(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

bool elfLayoutFits(std::span<const uint8_t> file) {
  std::optional<ProgramHeaderTable> table = programHeaderTable(file, file.size());
  return table && segmentsFit(*table, file.subspan(table->offset, table->size), file.size());
}

bool sharedObjectFits(int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const auto fileSize = static_cast<uint64_t>(status.st_size);
  std::vector<uint8_t> header(std::min<uint64_t>(fileSize, kWideHeaderSize));
  if (!readAt(descriptor, 0, header)) return false;
  std::optional<ProgramHeaderTable> table = programHeaderTable(header, fileSize);
  if (!table) return false;
  std::vector<uint8_t> entries(table->size);
  return readAt(descriptor, table->offset, entries) && segmentsFit(*table, entries, fileSize);
}

}  // namespace torvane::plugin
