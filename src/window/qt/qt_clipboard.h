#pragma once

#include <QObject>
#include <cstdint>

#include "window/clipboard_adapter.h"
#include "window/written_text.h"
#include "window/x11/x11_clipboard_reader.h"

class QMimeData;

namespace zumaro::qt {

// The system clipboard through QClipboard. Given an X11 reader, what another program holds is
// fetched through it, byte for byte and without blocking the window; the tool's own text, and
// everything where there is no reader, is read where Qt keeps it.
class QtClipboard : public ClipboardAdapter {
 public:
  explicit QtClipboard(x11::X11ClipboardReader* reader = nullptr);

  std::uint64_t sequence() override { return changes_; }
  void watch(std::function<void()> changed) override;
  void fetch(std::function<void(Fetched)> done) override;
  // The text's UTF-8 is made ahead.
  TextPreparer preparer() const override;
  void write(std::u16string_view text, PreparedText& prepared) override;
  std::optional<bool> holds(std::u16string_view text) override;
  void keep(const std::vector<std::string>& names, std::size_t mostBytes,
            std::function<void(KeptFormats)> done) override;
  void writeWith(std::u16string_view text, PreparedText& prepared, const std::vector<FormatBytes>& beside) override;

 private:
  bool readsOwnText() const;

  x11::X11ClipboardReader* reader_;
  // What the program put on the clipboard last, to know it again there.
  const QMimeData* written_ = nullptr;
  WrittenText writtenText_;
  // Ends the clipboard's connections with this object.
  QObject connections_;
  std::uint64_t changes_ = 0;
};

}  // namespace zumaro::qt
