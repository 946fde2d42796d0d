#pragma once
// `textfield`: a one-line text-entry box over the game screen. The edit rules are kept apart
// from the drawing so that they can be checked on their own.

#include <cstdint>
#include <string>

namespace torvane::text {

// What a key did to the field.
enum class FieldOutcome { Editing, Confirmed, ConfirmedByTab };

// The text (Shift-JIS) and the caret of a text field, edited by keys and typed characters.
class TextFieldEdit {
 public:
  explicit TextFieldEdit(std::string text);

  // Tab and Return confirm; Escape empties the field, or confirms an empty one; Backspace,
  // Delete, Left, Right, Home and End edit and move as in any one-line edit box.
  FieldOutcome keyDown(int virtualKey);
  // A typed character: one byte, or a Shift-JIS pair as lead << 8 | trail. Control characters
  // are the keys' business and are ignored here.
  void typed(uint32_t character);

  const std::string& text() const { return text_; }
  size_t caret() const { return caret_; }  // a byte offset at a character boundary

 private:
  size_t previousBoundary(size_t offset) const;
  size_t nextBoundary(size_t offset) const;

  std::string text_;
  size_t caret_ = 0;
};

}  // namespace torvane::text
