#pragma once
// torvane-tva: the actions and what they share.

#include "archive/archive_index.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace torvane::tva {

// Bad usage: the message is printed with the usage text, and the exit status is 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A file that cannot be read, written or understood: exit status 1.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The arguments of one action, with the options every archive action shares taken out.
struct Arguments {
  std::vector<std::string> operands;
  std::string output;  // -o
  std::string baseFolder;  // -C
  int headerSkip = 0;  // --skip
  archive::IndexLayout layout = archive::IndexLayout::ArchiveSet;  // --unpacker picks the other one
  bool lzss = false;      // --lzss
  bool spbForBmp = false;  // --spb-bmp
  std::string key;         // --key
};

Arguments parseArguments(const std::vector<std::string>& arguments, const std::vector<std::string>& allowedOptions);

// Each gives the exit status.
int listAction(const Arguments& arguments);
int extractAction(const Arguments& arguments);
int packAction(const Arguments& arguments);
int scrambleAction(const Arguments& arguments);

// base::readFileBytes and base::writeFileBytes, throwing Failure with their reason.
std::vector<uint8_t> readWholeFile(const std::filesystem::path& path);
void writeWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Entry names as a terminal shows them.
std::string displayName(const std::string& sjisName);

}  // namespace torvane::tva
