#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zumaro {

// The system clipboard's plain text, as the conversion cycle sees it.
// Any operation may throw zumaro::Failure with a description for the user.
class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // A number that changes whenever the clipboard's content changes, the tool's own writes
  // included: an unchanged clipboard is not read again.
  virtual std::uint64_t sequence() = 0;
  virtual bool hasText() = 0;
  virtual std::u16string text() = 0;
  // Puts `text` there as the clipboard's only content, in one step: the clipboard is never
  // seen empty in between.
  virtual void replaceText(std::u16string_view text) = 0;
  // True when the clipboard's text is exactly `text`.
  virtual bool holds(std::u16string_view text) { return hasText() && this->text() == text; }
  // True when the text is a password manager's secret: it is neither shown nor converted.
  virtual bool isSecret() { return false; }
};

}  // namespace zumaro
