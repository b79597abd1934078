#pragma once

#include <QObject>
#include <cstdint>

#include "window/clipboard.h"
#include "window/written_text.h"
#include "window/x11/x11_clipboard_reader.h"

class QMimeData;

namespace zumaro::qt {

// The system clipboard's plain text through QClipboard. Given an X11 reader, what another
// program holds is read through it, byte for byte and without blocking the window; the
// tool's own text is always read where Qt keeps it.
class QtClipboard : public Clipboard {
 public:
  explicit QtClipboard(x11::X11ClipboardReader* reader = nullptr);

  std::uint64_t sequence() override { return changes_; }
  bool hasText() override;
  std::u16string text() override;
  void replaceText(std::u16string_view text) override;
  // The text's UTF-8 is made ahead.
  TextPreparer preparer() const override;
  void replacePreparedText(std::u16string_view text, PreparedText& prepared) override;
  bool holds(std::u16string_view text) override;
  bool isSecret() override;

 private:
  bool readsOwnText() const;
  x11::X11ClipboardReader::Look& look();

  x11::X11ClipboardReader* reader_;
  // What the program put on the clipboard last, to know it again there.
  const QMimeData* written_ = nullptr;
  WrittenText writtenText_;
  // Ends the change count's connection with this object.
  QObject connections_;
  std::uint64_t changes_ = 0;
};

}  // namespace zumaro::qt
