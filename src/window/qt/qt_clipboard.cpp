#include "window/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "window/clipboard_conventions.h"
#include "window/failure.h"
#include "window/qt/qt_text.h"
#include "window/utf8_text.h"

namespace zumaro::qt {
namespace {

QClipboard& SystemClipboard() { return *QGuiApplication::clipboard(); }

constexpr char kPlainText[] = "text/plain";

std::string_view BytesOf(const QByteArray& data) { return {data.constData(), static_cast<std::size_t>(data.size())}; }

}  // namespace

QtClipboard::QtClipboard(x11::X11ClipboardReader* reader) : reader_(reader) {
  QObject::connect(&SystemClipboard(), &QClipboard::dataChanged, &connections_, [this] { ++changes_; });
}

bool QtClipboard::readsOwnText() const { return reader_ == nullptr || SystemClipboard().ownsClipboard(); }

x11::X11ClipboardReader::Look& QtClipboard::look() {
  x11::X11ClipboardReader::Look* look = reader_->look(changes_);
  if (look == nullptr) throw ClipboardPending();
  if (look->failure) throw Failure(*look->failure);
  return *look;
}

bool QtClipboard::hasText() {
  if (!readsOwnText()) return look().hasText;
  const QMimeData* data = SystemClipboard().mimeData(QClipboard::Clipboard);
  return data != nullptr && data->hasText();
}

std::u16string QtClipboard::text() {
  if (!readsOwnText()) {
    if (look().textTaken) reader_->forget();
    // Handed over rather than copied: the text may be tens of MiB.
    x11::X11ClipboardReader::Look& seen = look();
    seen.textTaken = true;
    return std::move(seen.text);
  }
  const QMimeData* data = SystemClipboard().mimeData(QClipboard::Clipboard);
  if (data == nullptr) return {};
  const QByteArray bytes = data->data(kPlainText);
  // Qt gives nothing when the owner did not deliver in time: tried again soon.
  if (bytes.isEmpty() && data->hasText()) throw ClipboardBusy(u"");
  return FromUtf8KeepingBytes(BytesOf(bytes));
}

namespace {

struct Utf8Bytes : PreparedText {
  QByteArray bytes;
};

}  // namespace

TextPreparer QtClipboard::preparer() const {
  return [](std::u16string_view text) {
    auto prepared = std::make_unique<Utf8Bytes>();
    // As bytes, so that those another program gave that were not UTF-8 go back as they came.
    prepared->bytes = QByteArray::fromStdString(ToUtf8KeepingBytes(text));
    return prepared;
  };
}

void QtClipboard::replaceText(std::u16string_view text) { replacePreparedText(text, *preparer()(text)); }

void QtClipboard::replacePreparedText(std::u16string_view text, PreparedText& prepared) {
  if (reader_ != nullptr) reader_->forget();
  auto* data = new QMimeData;
  data->setData(kPlainText, static_cast<Utf8Bytes&>(prepared).bytes);
  SystemClipboard().setMimeData(data, QClipboard::Clipboard);
  written_ = data;
  writtenText_.remember(text);
}

bool QtClipboard::holds(std::u16string_view text) {
  if (!SystemClipboard().ownsClipboard()) return reader_ == nullptr && Clipboard::holds(text);
  const QMimeData* data = SystemClipboard().mimeData(QClipboard::Clipboard);
  if (data == nullptr) return false;
  // Qt keeps the data it was given for as long as the program owns the clipboard.
  if (data == written_) return writtenText_.is(text);
  return BytesOf(data->data(kPlainText)) == ToUtf8KeepingBytes(text);
}

bool QtClipboard::isSecret() {
  if (!readsOwnText()) return look().secret;
  const QMimeData* data = SystemClipboard().mimeData(QClipboard::Clipboard);
  return data != nullptr && data->data(kPasswordManagerHint) == kSecretMark;
}

}  // namespace zumaro::qt
