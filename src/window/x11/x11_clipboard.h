#pragma once

#include <xcb/xcb.h>

#include <QObject>
#include <cstdint>
#include <memory>

#include "window/clipboard_adapter.h"
#include "window/linux/clipboard_fetch.h"
#include "window/qt/qt_clipboard.h"
#include "window/worker.h"
#include "window/x11/x11_clipboard_reader.h"
#include "window/x11/x11_selection_watch.h"

namespace zumaro::x11 {

// The X11 CLIPBOARD. What another program holds is fetched on a connection of its own, byte for
// byte and without blocking the window; the program's own writes go through Qt, which serves them
// to other programs, and are read back where Qt keeps them. Every change of owner is counted from
// the server's reports, a change Qt never told of included, and who owns the clipboard is the
// server's word, not Qt's.
class X11Clipboard : public ClipboardAdapter {
 public:
  // Null when Qt does not run on X11, or the clipboard's own connections cannot be made.
  static std::unique_ptr<X11Clipboard> Connect(Worker& worker);
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  std::uint64_t sequence() override;
  void watch(std::function<void()> changed) override;
  void fetch(std::function<void(Fetched)> done) override;
  // The text's UTF-8 is made ahead.
  TextPreparer preparer() const override;
  void write(std::u16string_view text, PreparedText& prepared, const std::vector<FormatBytes>& beside) override;
  std::optional<bool> holds(std::u16string_view text) override;
  void keep(const std::vector<std::string>& names, std::size_t mostBytes,
            std::function<void(KeptFormats)> done) override;
  // Through Qt, which then serves them; throws ClipboardBusy when the server did not give Qt the
  // clipboard.
  void writeFormats(const std::vector<FormatBytes>& formats) override;

 private:
  // The ids the server gives the windows of Qt's own connection.
  struct QtWindowIds {
    std::uint32_t base;
    std::uint32_t mask;
  };

  X11Clipboard(std::unique_ptr<X11ClipboardReader> reader, std::unique_ptr<X11SelectionWatch> selection,
               QtWindowIds qtWindows, Worker& worker);
  bool ownsClipboard() const;
  void noticed();

  // The program's own content, as Qt holds it.
  qt::QtClipboard own_;
  std::unique_ptr<X11ClipboardReader> reader_;
  // Another program's content, through the reader.
  ClipboardFetch others_;
  std::unique_ptr<X11SelectionWatch> selection_;
  QtWindowIds qtWindows_;
  // The watch's count when Qt last told of a change, so that one change is not counted twice.
  std::uint64_t countedByWatch_ = 0;
  // Changes Qt told of that the watch did not count.
  std::uint64_t changes_ = 0;
  // Ends the clipboard's connections with this object.
  QObject connections_;
};

}  // namespace zumaro::x11
