/*
 * Turns command-line words into an Arguments record and gives the actions their file access and
 * name conversion. parseArguments works from the list of options its caller allows, so one action
 * rejects the options that only another takes. Problems leave as exceptions: UsageError for bad
 * words, Failure for files that cannot be read or written.
 */
#include "base/cp932.h"
#include "base/file_bytes.h"
#include "tools/tva/tva.h"

#include <algorithm>

namespace torvane::tva {
namespace fs = std::filesystem;

namespace {

// An option named here consumes the argument after it; any other is a plain switch, and a word
// after it is parsed on its own.
bool takesValue(const std::string& option) {
  return option == "-o" || option == "-C" || option == "--skip" || option == "--key";
}

int parseSkip(const std::string& text) {
  if (text == "0" || text == "1" || text == "2") return text[0] - '0';
  throw UsageError("--skip takes 0, 1 or 2, not \"" + text + "\"");
}

}  // namespace

Arguments parseArguments(const std::vector<std::string>& arguments, const std::vector<std::string>& allowedOptions) {
  Arguments parsed;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An empty argument and a lone "-" are too short to be options, so both count as operands.
    if (argument.size() < 2 || argument[0] != '-') {
      parsed.operands.push_back(argument);
      continue;
    }
    if (std::find(allowedOptions.begin(), allowedOptions.end(), argument) == allowedOptions.end())
      throw UsageError("unknown option " + argument + " here");
    std::string value;
    if (takesValue(argument)) {
      if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
      // Advancing i here keeps the value from being parsed again, so a value may itself begin with
      // a dash.
      value = arguments[++i];
    }
    if (argument == "-o") parsed.output = value;
    if (argument == "-C") parsed.baseFolder = value;
    if (argument == "--skip") parsed.headerSkip = parseSkip(value);
    if (argument == "--key") parsed.key = value;
    if (argument == "--unpacker") parsed.layout = archive::IndexLayout::Unpacker;
    if (argument == "--lzss") parsed.lzss = true;
    if (argument == "--spb-bmp") parsed.spbForBmp = true;
  }
  return parsed;
}

std::vector<uint8_t> readWholeFile(const fs::path& path) {
  std::string failure;
  std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(path, &failure);
  if (!bytes) throw Failure(failure);
  return std::move(*bytes);
}

void writeWholeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  if (std::string failure = base::writeFileBytes(path, bytes); !failure.empty()) throw Failure(failure);
}

std::string displayName(const std::string& sjisName) { return base::sjisToUtf8(sjisName); }

}  // namespace torvane::tva
