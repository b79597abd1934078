#pragma once

#include <QObject>
#include <cstdint>

#include "window/clipboard_adapter.h"
#include "window/written_text.h"
#include "window/x11/x11_clipboard_reader.h"
#include "window/x11/x11_selection_watch.h"

class QMimeData;

namespace zumaro::qt {

// The system clipboard through QClipboard. Given an X11 reader, what another program holds is
// fetched through it, byte for byte and without blocking the window; the tool's own text, and
// everything where there is no reader, is read where Qt keeps it. Given an X11 selection watch,
// a change Qt never told of is still counted, and who owns the clipboard is the server's word,
// not Qt's.
class QtClipboard : public ClipboardAdapter {
 public:
  explicit QtClipboard(x11::X11ClipboardReader* reader = nullptr, x11::X11SelectionWatch* selection = nullptr);

  std::uint64_t sequence() override;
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
  bool ownsClipboard() const;
  void noticed();

  x11::X11ClipboardReader* reader_;
  x11::X11SelectionWatch* selection_;
  // The watch's count when Qt last told of a change, so that one change is not counted twice.
  std::uint64_t countedByWatch_ = 0;
  // What the program put on the clipboard last, to know it again there.
  const QMimeData* written_ = nullptr;
  WrittenText writtenText_;
  // Ends the clipboard's connections with this object.
  QObject connections_;
  // Changes Qt told of that the watch did not count, or all of them without a watch.
  std::uint64_t changes_ = 0;
};

}  // namespace zumaro::qt
