// torvane-tva: lists, extracts and packs the archives the interpreter reads, and scrambles
// single-file scripts.

#include "tools/tva/tva.h"

#include <cstdio>
#include <iostream>

namespace {

// Printed on stdout when asked for with --help, and on stderr after the message of a usage error.
constexpr const char* kUsage =
    "usage: torvane-tva list [--skip N] [--unpacker] ARCHIVE\n"
    "       torvane-tva extract [--skip N] [--unpacker] ARCHIVE [NAME...] -o DIR\n"
    "       torvane-tva pack -o ARCHIVE [--lzss] [--spb-bmp] [--skip N] [--unpacker] [-C DIR] FILE...\n"
    "       torvane-tva scramble --key zat|dat IN OUT\n"
    "       torvane-tva --help\n"
    "\n"
    "  --skip N     N (0, 1 or 2) bytes before the archive header, as read after tva, tv2, tv3\n"
    "  --unpacker   the archive format of the built-in unpacker (\"torvunarc.dll\")\n"
    "  --lzss       compress entries with LZSS (JPEG files stay stored: they are read in place)\n"
    "  --spb-bmp    store 24-bit BMP files as SPB images, other BMP files with LZSS\n"
    "  -C DIR       entry names are paths relative to DIR (default: the current folder)\n"
    "Folders given to pack are packed with everything inside them.\n";

// Picks the action by the first word and parses the rest against the options of that action alone,
// so "list --lzss" fails before any archive is opened. The result is the exit status; errors leave
// as exceptions for main to turn into one.
int run(const std::vector<std::string>& arguments) {
  using namespace torvane::tva;
  if (arguments.empty()) throw UsageError("no action given");
  const std::string& action = arguments[0];
  std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  // Help is recognised only as the first word; after an action name it is parsed like any other
  // option, and none of the actions allows it.
  if (action == "--help" || action == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (action == "list") return listAction(parseArguments(rest, {"--skip", "--unpacker"}));
  if (action == "extract") return extractAction(parseArguments(rest, {"--skip", "--unpacker", "-o"}));
  if (action == "pack")
    return packAction(parseArguments(rest, {"-o", "--lzss", "--spb-bmp", "--skip", "--unpacker", "-C"}));
  if (action == "scramble") return scrambleAction(parseArguments(rest, {"--key"}));
  throw UsageError("unknown action \"" + action + "\"");
}

}  // namespace

// UsageError has to be caught before std::exception, from which it derives: the other way round,
// bad usage would end with status 1 and no usage text.
int main(int argc, char** argv) {
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const torvane::tva::UsageError& error) {
    std::cerr << "torvane-tva: " << error.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "torvane-tva: " << error.what() << "\n";
    return 1;
  }
}
