#include "save/name_logs.h"

#include "base/cp932.h"

namespace torvane::save {

std::string normaliseLoggedFileName(const std::string& name) {
  std::string normalised = name;
  for (size_t i = 0; i < normalised.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(normalised[i]);
    if (base::isSjisLeadByte(byte)) {
      ++i;  // the second byte of a pair is not a letter
    } else if (byte >= 'a' && byte <= 'z') {
      normalised[i] = static_cast<char>(byte - 32);
    } else if (byte == '/') {
      normalised[i] = '\\';
    }
  }
  return normalised;
}

}  // namespace torvane::save
