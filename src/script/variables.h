#pragma once
// The variable store: 4096 numeric and 4096 string variables, value limits, declared integer
// arrays and the two alias tables. Every access is range-checked and reports a script error.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace torvane::script {

inline constexpr int kVariableCount = 4096;
inline constexpr int kMaxArrays = 4096;
inline constexpr int kMaxDimensions = 20;
inline constexpr int kMaxAliases = 10000;
// Declared arrays are plain memory; this bound keeps a typing mistake from exhausting it.
inline constexpr int64_t kMaxArrayElements = 16 * 1024 * 1024;
// Far above any game's text, and short enough that a length always fits a numeric variable.
inline constexpr size_t kMaxStringBytes = 16 * 1024 * 1024;

struct ArrayRecord {
  int number = 0;
  std::vector<int> maxIndex;  // one per dimension
  std::vector<int32_t> elements;
};

template <typename Value>
class AliasTable {
 public:
  const Value* find(const std::string& name) const {
    auto found = index_.find(name);
    return found == index_.end() ? nullptr : &entries_[found->second].second;
  }
  bool contains(const std::string& name) const { return index_.count(name) != 0; }
  int size() const { return static_cast<int>(entries_.size()); }
  void add(std::string name, Value value) {
    index_.emplace(name, entries_.size());
    entries_.emplace_back(std::move(name), std::move(value));
  }
  void clear() {
    entries_.clear();
    index_.clear();
  }

 private:
  std::vector<std::pair<std::string, Value>> entries_;
  std::unordered_map<std::string, size_t> index_;
};

class VariableStore {
 public:
  VariableStore();

  int32_t getNum(int number) const {
    checkNumber(number);
    return numbers_[number];
  }
  void setNum(int number, int32_t value) {
    checkNumber(number);
    numbers_[number] = value;
  }
  const std::string& getStr(int number) const;
  // Reports a script error for a text longer than kMaxStringBytes.
  void setStr(int number, std::string text);
  // Reports a script error for a number outside the store.
  static void checkNumber(int number) {
    if (number < 0 || number >= kVariableCount) reportNumberOutOfRange(number);
  }

  void setLimits(int number, int32_t minimum, int32_t maximum);
  void applyLimits();
  void clearLimits();

  // Clears variables 0 ... globalBorder - 1.
  void clearLocals(int globalBorder);
  void clearAll();

  // Arrays.
  const ArrayRecord* findArray(int number) const;
  ArrayRecord* findArray(int number);
  void declareArray(int number, const std::vector<int>& maxima);
  // Reports the range error for the first `count` subscripts that leave the array.
  static void checkSubscripts(const ArrayRecord& array, const std::vector<int>& subscripts, size_t count);
  // Position of an element in `elements` (subscripts already checked against the record).
  static size_t elementPosition(const ArrayRecord& array, const std::vector<int>& subscripts);
  int32_t getElement(int number, const std::vector<int>& subscripts) const;
  void setElement(int number, const std::vector<int>& subscripts, int32_t value);
  // The element, or null where getElement would report an error.
  const int32_t* findElement(int number, std::span<const int> subscripts) const;
  const std::vector<ArrayRecord>& arrays() const { return arrays_; }
  std::vector<ArrayRecord>& arrays() { return arrays_; }
  void clearArrays() { arrays_.clear(); }

  AliasTable<int32_t> numAliases;
  AliasTable<std::string> strAliases;

 private:
  [[noreturn]] static void reportNumberOutOfRange(int number);
  const ArrayRecord& requireArray(int number) const;

  std::array<int32_t, kVariableCount> numbers_{};
  std::array<std::string, kVariableCount> strings_;
  std::array<int32_t, kVariableCount> limitMin_{};
  std::array<int32_t, kVariableCount> limitMax_{};
  std::vector<int> limited_;  // numbers whose limitMax is not -1, so applyLimits stays cheap
  std::vector<ArrayRecord> arrays_;
};

}  // namespace torvane::script
