// The web build has no module files to load: the movie decoder is linked into the program and
// speech has no engine in a browser tab, so asking for it answers with the reason.

#include "movie/codec_module.h"
#include "platform/modules.h"
#include "platform/speechd_speech.h"

#include <cstring>

extern "C" const torvane::movie::MovieCodec torvaneMovieCodecV1;

namespace torvane::platform {

std::vector<std::filesystem::path> moduleFolders() { return {}; }

void* moduleSymbol(const std::string& name, const char* symbol, std::string& reason) {
  if (name == movie::kMovieModule && std::strcmp(symbol, movie::kMovieCodecSymbol) == 0)
    return const_cast<movie::MovieCodec*>(&torvaneMovieCodecV1);
  if (name == kSpeechModule) {
    reason = "speech is not available in the web build";
    return nullptr;
  }
  reason = "the module " + name + " is not part of the web build";
  return nullptr;
}

}  // namespace torvane::platform
