#include "base/warnings.h"

#include "base/text_encoding.h"

#include <cstdio>
#include <string>

namespace torvane::base {

namespace {

// One write a line, so that lines from the sound and speech threads never interleave.
void writeLine(std::string line) {
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void warn(std::string_view problem) { writeLine("torvane: warning: " + std::string(problem)); }

void warnAboutFile(std::string_view scriptName, std::string_view reason) {
  writeLine("torvane: " + scriptToUtf8(scriptName) + ": " + std::string(reason));
}

void warnPlain(std::string_view problem) { writeLine("torvane: " + std::string(problem)); }

}  // namespace torvane::base
