/*
 * Splits typed text into one Char message per character, appended to the queue in order, coded to
 * suit the script's encoding.
 */
#include "platform/message.h"

#include "base/cp932.h"

namespace torvane::platform {

void pushTypedCharacters(std::string_view sjis, MessageQueue& queue) {
  // A UTF-8 script's characters travel as their code points.
  if (base::scriptIsUtf8()) {
    for (size_t i = 0; i < sjis.size(); i += base::characterLength(sjis, i)) {
      Message message;
      message.kind = MessageKind::Char;
      message.character = static_cast<uint32_t>(base::characterCodePoint(sjis, i));
      queue.push_back(message);
    }
    return;
  }
  for (size_t i = 0; i < sjis.size(); ++i) {
    Message message;
    message.kind = MessageKind::Char;
    const auto byte = static_cast<unsigned char>(sjis[i]);
    // A lead byte that ends the text has no trail and goes out alone. Otherwise `++i` consumes the
    // trail, so 82 A0 is one message, 0x82A0.
    if (base::isSjisLeadByte(byte) && i + 1 < sjis.size()) {
      message.character = static_cast<uint32_t>(byte) << 8 | static_cast<unsigned char>(sjis[++i]);
    } else {
      message.character = byte;
    }
    queue.push_back(message);
  }
}

}  // namespace torvane::platform
