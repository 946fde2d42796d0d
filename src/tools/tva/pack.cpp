// pack: files and folders into an archive.

#include "archive/entry_name.h"
#include "base/cp932.h"
#include "base/sjis_text.h"
#include "tools/archive_writer.h"
#include "tools/bmp_file.h"
#include "tools/lzss_encoder.h"
#include "tools/spb_encoder.h"
#include "tools/tva/tva.h"

#include <algorithm>
#include <iostream>
#include <set>

namespace torvane::tva {
namespace fs = std::filesystem;
namespace {

// Keeps the path to read from apart from the name to store under, because -C makes the two differ.
struct SourceFile {
  fs::path path;
  std::string name;  // the entry name: normalised Shift-JIS
};

std::string lowerExtension(const fs::path& path) {
  return base::lowerAscii(path.extension().string());
}

// The name is converted to Shift-JIS and back and compared, so a character that does not survive
// stops the packing instead of being stored altered. The check for names outside the archive sees
// the normalised form, which is the one stored.
std::string entryName(const fs::path& relative) {
  std::string unicode = relative.generic_string();
  std::string sjis = base::utf8ToSjis(unicode);
  if (base::sjisToUtf8(sjis) != unicode) throw Failure(unicode + ": the name cannot be written in Shift-JIS");
  std::string name = archive::normaliseName(sjis);
  if (!archive::isSafeEntryName(name))
    throw Failure(unicode + ": not a name inside the archive (an absolute name, \"..\" or a device name); use -C");
  return name;
}

// The operands with every folder replaced by the files inside it, in name order.
std::vector<SourceFile> sourceFiles(const Arguments& arguments) {
  fs::path base = arguments.baseFolder.empty() ? fs::path(".") : fs::path(arguments.baseFolder);
  std::vector<SourceFile> files;
  for (const std::string& operand : arguments.operands) {
    fs::path path = base / operand;
    std::error_code error;
    if (fs::is_directory(path, error)) {
      std::vector<fs::path> inside;
      // A read error ends this loop just as the last file does, so error is tested afterwards;
      // without that test a partly read folder would be packed as if complete.
      for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file()) inside.push_back(it->path());
      if (error) throw Failure(path.string() + ": cannot read the folder");
      // Directory iteration has no specified order, so sorting keeps the entry order from
      // depending on the file system.
      std::sort(inside.begin(), inside.end());
      // With -C data and the operand img, the file data/img/a.bmp is named from img/a.bmp.
      for (const fs::path& file : inside) files.push_back({file, entryName(file.lexically_relative(base))});
    } else if (fs::is_regular_file(path, error)) {
      // The name comes from the operand, not from the joined path, and is folded first: a/../b.bmp
      // becomes b.bmp and is not refused for its "..".
      files.push_back({path, entryName(fs::path(operand).lexically_normal())});
    } else {
      throw Failure(path.string() + ": no such file or folder");
    }
  }
  return files;
}

tools::PackedEntry packedEntry(const SourceFile& source, const Arguments& arguments) {
  std::vector<uint8_t> bytes = readWholeFile(source.path);
  if (bytes.size() > 0xFFFFFFFFu) throw Failure(source.path.string() + ": larger than 4 GiB");
  // The length of the source file is recorded now, because the branches below may move the bytes
  // away or replace them with an encoded stream.
  tools::PackedEntry entry{source.name, 0, {}, static_cast<uint32_t>(bytes.size())};
  std::string extension = lowerExtension(source.path);
  bool bmp = extension == ".bmp";
  // JPEG entries are read from the archive as they are, so they are never compressed.
  bool jpeg = extension == ".jpg" || extension == ".jpeg";
  // The first matching branch decides the entry type: 0 stored, 1 SPB, 2 LZSS. A BMP under
  // --spb-bmp that readBmp24 turns down gets LZSS even without --lzss.
  if (arguments.layout == archive::IndexLayout::Unpacker) {
    entry.data = std::move(bytes);
  } else if (bmp && arguments.spbForBmp) {
    if (std::optional<graphics::Surface> image = tools::readBmp24(bytes)) {
      entry.type = 1;
      entry.data = tools::spbEncode(*image);
    } else {
      std::cerr << "torvane-tva: " << source.path.string() << ": not a 24-bit BMP, stored with LZSS instead of SPB\n";
      entry.type = 2;
      entry.data = tools::lzssEncode(bytes);
    }
  } else if (arguments.lzss && !jpeg) {
    entry.type = 2;
    entry.data = tools::lzssEncode(bytes);
  } else {
    entry.data = std::move(bytes);
  }
  if (bmp && entry.type == 0 && arguments.layout == archive::IndexLayout::ArchiveSet)
    std::cerr << "torvane-tva: warning: " << source.path.string()
              << ": the interpreter loads archived BMP files only compressed (--lzss or --spb-bmp)\n";
  return entry;
}

}  // namespace

int packAction(const Arguments& arguments) {
  if (arguments.output.empty()) throw UsageError("pack needs -o ARCHIVE");
  if (arguments.operands.empty()) throw UsageError("pack needs at least one FILE");
  if (arguments.layout == archive::IndexLayout::Unpacker && (arguments.lzss || arguments.spbForBmp || arguments.headerSkip))
    throw UsageError("unpacker archives hold stored entries without a header skip");
  std::vector<tools::PackedEntry> entries;
  std::set<std::string> names;
  for (const SourceFile& source : sourceFiles(arguments)) {
    // Names are compared in normalised form, so naming a folder and also a file inside it ends
    // here.
    if (!names.insert(source.name).second) throw Failure(displayName(source.name) + ": named twice");
    entries.push_back(packedEntry(source, arguments));
  }
  // The whole archive is built in memory before writeWholeFile is called, so an archive already at
  // the output path is untouched if building fails.
  try {
    writeWholeFile(arguments.output, tools::buildArchive(entries, arguments.layout, arguments.headerSkip));
  } catch (const std::invalid_argument& error) {
    throw Failure(arguments.output + ": " + error.what());
  }
  return 0;
}

}  // namespace torvane::tva
