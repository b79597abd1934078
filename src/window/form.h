#pragma once

#include <string>
#include <string_view>

namespace zumaro {

enum class MessageIcon { None = 0, Critical = 16, Information = 64 };

// What the conversion cycle reads and changes on the window form1.
class Form {
 public:
  virtual ~Form() = default;

  virtual std::u16string text1() const = 0;
  virtual void setText1(std::u16string_view text) = 0;
  // Read-only, Text1 still lets the user select and copy.
  virtual void setText1ReadOnly(bool readOnly) = 0;

  // The saved original: empty while no conversion is pending.
  virtual std::u16string tag() const = 0;
  virtual void setTag(std::u16string original) = 0;

  virtual void setCommandCaption(std::u16string_view caption) = 0;
  // mnuASCII's check mark.
  virtual void setAsciiChecked(bool checked) = 0;

  // A modal box with an OK button; an empty title shows the application's default title.
  virtual void messageBox(std::u16string_view prompt, MessageIcon icon, std::u16string_view title) = 0;
};

}  // namespace zumaro
