#include "window/x11/x11_clipboard.h"

#include <QtGui/qguiapplication_platform.h>

#include <QClipboard>
#include <QGuiApplication>
#include <utility>

#include "window/failure.h"
#include "window/texts.h"

namespace zumaro::x11 {

std::unique_ptr<X11Clipboard> X11Clipboard::Connect(Worker& worker) {
  const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
  const xcb_setup_t* setup = xcb_get_setup(x11->connection());
  std::unique_ptr<X11ClipboardReader> reader = X11ClipboardReader::Connect();
  std::unique_ptr<X11SelectionWatch> selection = X11SelectionWatch::Connect();
  if (reader == nullptr || selection == nullptr) return nullptr;
  return std::unique_ptr<X11Clipboard>(
      new X11Clipboard(std::move(reader), std::move(selection),
                       QtWindowIds{.base = setup->resource_id_base, .mask = setup->resource_id_mask}, worker));
}

X11Clipboard::X11Clipboard(std::unique_ptr<X11ClipboardReader> reader, std::unique_ptr<X11SelectionWatch> selection,
                           QtWindowIds qtWindows, Worker& worker)
    : reader_(std::move(reader)), others_(*reader_, worker), selection_(std::move(selection)), qtWindows_(qtWindows) {
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &connections_, [this] { noticed(); });
}

std::uint64_t X11Clipboard::sequence() { return changes_ + selection_->changes(); }

void X11Clipboard::noticed() {
  // The server reported the change to the watch before Qt heard of it, unless it was no change
  // of owner: then Qt's word is taken.
  const std::uint64_t counted = selection_->changesNow();
  if (counted == countedByWatch_) ++changes_;
  countedByWatch_ = counted;
}

bool X11Clipboard::ownsClipboard() const {
  // A window of Qt's own connection, whichever it is: no other program's copy, however close to
  // the program's own write, is taken for it.
  const xcb_window_t owner = selection_->owner();
  return QGuiApplication::clipboard()->ownsClipboard() && owner != XCB_WINDOW_NONE &&
         (owner & ~qtWindows_.mask) == qtWindows_.base;
}

void X11Clipboard::watch(std::function<void()> changed) { own_.watch(std::move(changed)); }

void X11Clipboard::fetch(std::function<void(Fetched)> done) {
  if (ownsClipboard()) {
    own_.fetch(std::move(done));
  } else {
    others_.fetch(std::move(done));
  }
}

TextPreparer X11Clipboard::preparer() const { return own_.preparer(); }

void X11Clipboard::write(std::u16string_view text, PreparedText& prepared, const std::vector<FormatBytes>& beside) {
  own_.write(text, prepared, beside);
  // Counted at once, with its owner: the write is then never told of as another program's copy.
  selection_->changesNow();
}

void X11Clipboard::writeFormats(const std::vector<FormatBytes>& formats) {
  own_.writeFormats(formats);
  selection_->changesNow();
  // The server ignores a claim dated before the last one, and Qt dates its claims by the last
  // event it has read: once it has read more, the same claim is made again.
  if (!ownsClipboard()) throw ClipboardBusy(std::u16string(texts::kClipboardNotTaken));
}

std::optional<bool> X11Clipboard::holds(std::u16string_view text) {
  // Another program's text, which would have to be fetched: what was written is not there.
  if (!ownsClipboard()) return false;
  return own_.holds(text);
}

void X11Clipboard::keep(const std::vector<std::string>& names, std::size_t mostBytes,
                        std::function<void(KeptFormats)> done) {
  if (ownsClipboard()) {
    own_.keep(names, mostBytes, std::move(done));
  } else {
    others_.keep(names, mostBytes, std::move(done));
  }
}

}  // namespace zumaro::x11
