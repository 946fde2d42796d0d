// An unpacker plug-in for the tests. Its archives are text: one "name<TAB>content" line per file.
// GetFileInfo reports the line number (from 1) as the position; GetFile writes the content
// into the destination folder under the name's last part.

#include "archive/unpacker.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <strings.h>

namespace {

bool findLine(const char* archive, int wantedLine, const char* wantedName, int& line, std::string& name,
              std::string& content) {
  std::ifstream in(archive);
  std::string text;
  for (line = 1; std::getline(in, text); ++line) {
    size_t tab = text.find('\t');
    if (tab == std::string::npos) continue;
    name = text.substr(0, tab);
    content = text.substr(tab + 1);
    if (wantedLine == line || (wantedName && strcasecmp(name.c_str(), wantedName) == 0)) return true;
  }
  return false;
}

}  // namespace

extern "C" int32_t GetFileInfo(const char* archive, int32_t, const char* name, uint32_t flags,
                               torvane::archive::UnpackerFileInfo* info) {
  int line;
  std::string found, content;
  if (flags != torvane::archive::kGetFileInfoIgnoreCase || !findLine(archive, 0, name, line, found, content)) return 1;
  info->position = static_cast<uint32_t>(line);
  info->fileSize = static_cast<uint32_t>(content.size());
  return 0;
}

extern "C" int32_t GetFile(const char* archive, int32_t position, const char* destination, uint32_t, void*, int32_t) {
  int line;
  std::string name, content;
  if (!findLine(archive, position, nullptr, line, name, content)) return 1;
  size_t slash = name.find_last_of("\\/");
  std::ofstream out(std::string(destination) + name.substr(slash == std::string::npos ? 0 : slash + 1),
                    std::ios::binary);
  out << content;
  return out ? 0 : 1;
}
