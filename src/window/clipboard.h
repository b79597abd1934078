#pragma once

#include <string>
#include <string_view>

namespace zumaro {

// The system clipboard's plain text, as the conversion cycle sees it.
// Any operation may throw zumaro::Failure with a description for the user.
class Clipboard {
 public:
  virtual ~Clipboard() = default;

  virtual bool hasText() = 0;
  virtual std::u16string text() = 0;
  // Clears the clipboard, then puts `text` there as its only content.
  virtual void replaceText(std::u16string_view text) = 0;
  // True when the text is a password manager's secret: it is neither shown nor converted.
  virtual bool isSecret() { return false; }
};

}  // namespace zumaro
