/*
 * Holds the script's variables in fixed arrays indexed by number, and its declared arrays as
 * records with flat element storage. Storing a number and limiting it are separate steps: setNum
 * writes the raw value, and applyLimits later clamps the variables that have a limit. Array access
 * finds the record by number, compares the count of subscripts with the dimensions, checks each
 * against its maximum and then computes one position. Bad input ends in scriptError, which does
 * not return, so code after a check may rely on it; findElement returns null instead.
 */
#include "script/variables.h"

#include "base/cp932.h"
#include "script/error.h"

#include <algorithm>

namespace torvane::script {

using base::sjis;

// The header zero-fills the limit tables, but -1 is the mark for "no limit", so it has to be
// filled in here.
VariableStore::VariableStore() { clearLimits(); }

void VariableStore::reportNumberOutOfRange(int number) {
  scriptError(sjis("変数番号が範囲を超えています（指定値" + std::to_string(number) + "、範囲0～4095）"), sjis("エラー"));
}

const std::string& VariableStore::getStr(int number) const {
  checkNumber(number);
  return strings_[number];
}

void VariableStore::setStr(int number, std::string text) {
  checkNumber(number);
  // Checked before the move, so a rejected text leaves the old value in place. The length counts
  // bytes, and exactly kMaxStringBytes is still accepted.
  if (text.size() > kMaxStringBytes)
    scriptError(sjis("文字列変数$" + std::to_string(number) + "が長すぎます（最大" + std::to_string(kMaxStringBytes) +
                     "バイト）。"),
                sjis("エラー"));
  strings_[number] = std::move(text);
}

// A maximum of -1 removes the limit whatever the minimum is. The number must stand in limited_
// exactly while its maximum is not -1, and once at most, hence the search before adding or
// erasing. The variable's present value is not touched.
void VariableStore::setLimits(int number, int32_t minimum, int32_t maximum) {
  checkNumber(number);
  limitMin_[number] = minimum;
  limitMax_[number] = maximum;
  auto listed = std::find(limited_.begin(), limited_.end(), number);
  if (maximum == -1 && listed != limited_.end()) limited_.erase(listed);
  if (maximum != -1 && listed == limited_.end()) limited_.push_back(number);
}

void VariableStore::applyLimits() {
  for (int number : limited_) {
    if (numbers_[number] > limitMax_[number]) numbers_[number] = limitMax_[number];
    // The minimum is applied last, so it wins if it is larger than the maximum. With limits 0 and
    // 100, 130 becomes 100 and -5 becomes 0.
    if (numbers_[number] < limitMin_[number]) numbers_[number] = limitMin_[number];
  }
}

void VariableStore::clearLimits() {
  limitMin_.fill(-1);
  limitMax_.fill(-1);
  limited_.clear();
}

void VariableStore::clearLocals(int globalBorder) {
  // A border of 200 clears 0 to 199; a negative one clears nothing, and one above 4096 clears the
  // whole range without running past the tables.
  int end = std::clamp(globalBorder, 0, kVariableCount);
  for (int number = 0; number < end; ++number) {
    numbers_[number] = 0;
    strings_[number].clear();
  }
}

// Limits, arrays and aliases stay; clearLimits and clearArrays drop the first two.
void VariableStore::clearAll() {
  numbers_.fill(0);
  for (std::string& text : strings_) text.clear();
}

// A linear search over the declared arrays. The pointer leads into arrays_, so a later
// declareArray or clearArrays can invalidate it.
const ArrayRecord* VariableStore::findArray(int number) const {
  for (const ArrayRecord& array : arrays_)
    if (array.number == number) return &array;
  return nullptr;
}

ArrayRecord* VariableStore::findArray(int number) {
  // Casting const away is allowed because this overload is chosen for a non-const store, whose
  // records are not const either.
  return const_cast<ArrayRecord*>(static_cast<const VariableStore*>(this)->findArray(number));
}

void VariableStore::declareArray(int number, const std::vector<int>& maxima) {
  if (findArray(number)) scriptError(sjis("配列変数の二重宣言です。"), sjis("エラー"));
  if (static_cast<int>(arrays_.size()) >= kMaxArrays) scriptError(sjis("配列変数が多すぎます（最大4096個）。"), sjis("エラー"));
  if (maxima.empty() || static_cast<int>(maxima.size()) > kMaxDimensions)
    scriptError(sjis("配列の次元数が間違っています（1～20次元）。"), sjis("エラー"));
  int64_t count = 1;
  for (int maximum : maxima) {
    if (maximum < 0) scriptError(sjis("配列の添字の最大値が負の値です。"), sjis("エラー"));
    // Maxima are inclusive, so [4][9] gives 5 * 10 = 50 elements. Testing the bound after every
    // dimension keeps the 64-bit product from overflowing, however many dimensions follow.
    count *= static_cast<int64_t>(maximum) + 1;
    if (count > kMaxArrayElements) scriptError(sjis("配列が大きすぎます。"), sjis("エラー"));
  }
  arrays_.push_back({number, maxima, std::vector<int32_t>(static_cast<size_t>(count), 0)});
}

void VariableStore::checkSubscripts(const ArrayRecord& array, const std::vector<int>& subscripts, size_t count) {
  // Stops at the shortest of count, subscripts and dimensions, so a wrong number of subscripts
  // passes unnoticed; callers compare the sizes themselves. Messages number the dimensions from 1.
  for (size_t k = 0; k < count && k < subscripts.size() && k < array.maxIndex.size(); ++k) {
    if (subscripts[k] < 0)
      scriptError(sjis("配列の添字が負の値です（第" + std::to_string(k + 1) + "次元 指定値" +
                       std::to_string(subscripts[k]) + "）"),
                  sjis("エラー"));
    if (subscripts[k] > array.maxIndex[k])
      scriptError(sjis("配列の添字が宣言された範囲を超えています（第" + std::to_string(k + 1) + "次元 最大値" +
                       std::to_string(array.maxIndex[k]) + " 指定値" + std::to_string(subscripts[k]) + "）"),
                  sjis("エラー"));
  }
}

// The last subscript varies fastest: with maxima [4][9], element [2][3] lies at 2 * 10 + 3 = 23.
// There must be a subscript for every dimension, as the loop reads one for each.
size_t VariableStore::elementPosition(const ArrayRecord& array, const std::vector<int>& subscripts) {
  size_t position = 0;
  for (size_t i = 0; i < array.maxIndex.size(); ++i)
    position = position * (static_cast<size_t>(array.maxIndex[i]) + 1) + static_cast<size_t>(subscripts[i]);
  return position;
}

const ArrayRecord& VariableStore::requireArray(int number) const {
  const ArrayRecord* array = findArray(number);
  if (!array) scriptError(sjis("未宣言の配列変数を使いました。"), sjis("エラー"));
  return *array;
}

int32_t VariableStore::getElement(int number, const std::vector<int>& subscripts) const {
  const ArrayRecord& array = requireArray(number);
  // Has to precede the position: elementPosition would read past the end of a subscript list that
  // is too short.
  if (subscripts.size() != array.maxIndex.size()) scriptError(sjis("配列の添字指定が間違っています。"), sjis("エラー"));
  checkSubscripts(array, subscripts, subscripts.size());
  return array.elements[elementPosition(array, subscripts)];
}

const int32_t* VariableStore::findElement(int number, std::span<const int> subscripts) const {
  const ArrayRecord* array = findArray(number);
  if (!array || subscripts.size() != array->maxIndex.size()) return nullptr;
  size_t position = 0;
  for (size_t i = 0; i < subscripts.size(); ++i) {
    // Tested before the cast below, which would turn a negative subscript into a huge unsigned
    // position.
    if (subscripts[i] < 0 || subscripts[i] > array->maxIndex[i]) return nullptr;
    position = position * (static_cast<size_t>(array->maxIndex[i]) + 1) + static_cast<size_t>(subscripts[i]);
  }
  return &array->elements[position];
}

void VariableStore::setElement(int number, const std::vector<int>& subscripts, int32_t value) {
  const ArrayRecord& array = requireArray(number);
  if (subscripts.size() != array.maxIndex.size()) scriptError(sjis("配列の添字指定が間違っています。"), sjis("エラー"));
  checkSubscripts(array, subscripts, subscripts.size());
  // requireArray is const and hands out a const record, so the cast reopens it for writing. Value
  // limits do not apply to elements.
  const_cast<ArrayRecord&>(array).elements[elementPosition(array, subscripts)] = value;
}

}  // namespace torvane::script
