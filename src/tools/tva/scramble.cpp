#include "script/loader.h"
#include "script/scramble_keys.h"
#include "tools/tva/tva.h"

namespace torvane::tva {

// The single-file script forms are XORed byte by byte, so one action scrambles and unscrambles.
int scrambleAction(const Arguments& arguments) {
  if (arguments.operands.size() != 2) throw UsageError("scramble needs IN and OUT");
  uint8_t key;
  if (arguments.key == "zat") {
    key = script::kZatScrambleKey;
  } else if (arguments.key == "dat") {
    key = script::kDatScrambleKey;
  } else {
    throw UsageError("scramble needs --key zat or --key dat");
  }
  std::vector<uint8_t> bytes = readWholeFile(arguments.operands[0]);
  std::string text(bytes.begin(), bytes.end());
  script::scrambleBytes(text, key);
  writeWholeFile(arguments.operands[1], std::vector<uint8_t>(text.begin(), text.end()));
  return 0;
}

}  // namespace torvane::tva
