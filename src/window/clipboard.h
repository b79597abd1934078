#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zumaro {

// What a clipboard makes of a text before putting it there (its encoding, a copy in the
// system's memory), made ahead away from the window's thread.
class PreparedText {
 public:
  virtual ~PreparedText() = default;
};

// Makes a PreparedText; safe on any thread, and for as long as it lives, whatever becomes of
// the clipboard that gave it.
using TextPreparer = std::function<std::unique_ptr<PreparedText>(std::u16string_view text)>;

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
  // The same, with what preparer() made of `text`; what the clipboard keeps of `prepared` it
  // takes from it, and a write that fails may be tried again with it. Clipboards with nothing to
  // prepare give no preparer.
  virtual TextPreparer preparer() const { return nullptr; }
  virtual void replacePreparedText(std::u16string_view text, PreparedText& /*prepared*/) { replaceText(text); }
  // True when the clipboard's text is exactly `text`.
  virtual bool holds(std::u16string_view text) { return hasText() && this->text() == text; }
  // True when the text is a password manager's secret: it is neither shown nor converted.
  virtual bool isSecret() { return false; }
};

}  // namespace zumaro
