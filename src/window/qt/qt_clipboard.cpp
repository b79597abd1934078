#include "window/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "window/clipboard_conventions.h"
#include "window/failure.h"
#include "window/qt/qt_text.h"
#include "window/text_formats.h"
#include "window/utf8_text.h"
#include "window/x11/x11_window_state.h"

namespace zumaro::qt {
namespace {

QClipboard& SystemClipboard() { return *QGuiApplication::clipboard(); }

constexpr char kPlainText[] = "text/plain";

std::string_view BytesOf(const QByteArray& data) { return {data.constData(), static_cast<std::size_t>(data.size())}; }

}  // namespace

QtClipboard::QtClipboard(x11::X11ClipboardReader* reader, x11::X11SelectionWatch* selection)
    : reader_(reader), selection_(selection) {
  QObject::connect(&SystemClipboard(), &QClipboard::dataChanged, &connections_, [this] { noticed(); });
}

std::uint64_t QtClipboard::sequence() { return changes_ + (selection_ != nullptr ? selection_->changes() : 0); }

void QtClipboard::noticed() {
  if (selection_ == nullptr) {
    ++changes_;
    return;
  }
  // The server reported the change to the watch before Qt heard of it, unless it was no change
  // of owner: then Qt's word is taken.
  const std::uint64_t counted = selection_->changesNow();
  if (counted == countedByWatch_) ++changes_;
  countedByWatch_ = counted;
}

bool QtClipboard::ownsClipboard() const {
  if (!SystemClipboard().ownsClipboard()) return false;
  if (selection_ == nullptr) return true;
  // A window of Qt's own connection, whichever it is: no other program's copy, however close
  // to the program's own write, is taken for it.
  return x11::MadeByThisProgram(selection_->owner()).value_or(true);
}

void QtClipboard::watch(std::function<void()> changed) {
  // Queued: Qt tells of the program's own write from inside it.
  QObject::connect(&SystemClipboard(), &QClipboard::dataChanged, &connections_, std::move(changed),
                   Qt::QueuedConnection);
}

bool QtClipboard::readsOwnText() const { return reader_ == nullptr || ownsClipboard(); }

void QtClipboard::fetch(std::function<void(Fetched)> done) {
  if (!readsOwnText()) {
    reader_->fetch(std::move(done));
    return;
  }
  ClipboardSnapshot snapshot;
  if (const QMimeData* data = SystemClipboard().mimeData(QClipboard::Clipboard)) {
    for (const QString& format : data->formats()) {
      snapshot.formats.push_back({format.toStdString(), std::nullopt, CarriesPlainText(format.toStdString())});
    }
    snapshot.hasText = data->hasText();
    snapshot.secret = data->data(kPasswordManagerHint) == kSecretMark;
    if (snapshot.hasText && !snapshot.secret) {
      const QByteArray bytes = data->data(kPlainText);
      // Qt gives nothing when the owner did not deliver in time: tried again soon.
      if (bytes.isEmpty()) {
        done(Fetched::Busy(u""));
        return;
      }
      snapshot.text = FromUtf8KeepingBytes(BytesOf(bytes));
    }
  }
  done(Fetched::Of(std::move(snapshot)));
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

void QtClipboard::write(std::u16string_view text, PreparedText& prepared) { writeWith(text, prepared, {}); }

void QtClipboard::writeWith(std::u16string_view text, PreparedText& prepared, const std::vector<FormatBytes>& beside) {
  auto* data = new QMimeData;
  for (const FormatBytes& format : beside) {
    data->setData(QString::fromStdString(format.name), QByteArray(format.bytes.data(), qsizetype(format.bytes.size())));
  }
  data->setData(kPlainText, static_cast<Utf8Bytes&>(prepared).bytes);
  SystemClipboard().setMimeData(data, QClipboard::Clipboard);
  // Counted at once, with its owner: the write is then never told of as another program's copy.
  if (selection_ != nullptr) selection_->changesNow();
  written_ = data;
  writtenText_.remember(text);
}

void QtClipboard::keep(const std::vector<std::string>& names, std::size_t mostBytes,
                       std::function<void(KeptFormats)> done) {
  if (!readsOwnText()) {
    reader_->keep(names, mostBytes, std::move(done));
    return;
  }
  KeptFormats kept;
  std::size_t bytes = 0;
  if (const QMimeData* data = SystemClipboard().mimeData(QClipboard::Clipboard)) {
    for (const std::string& name : names) {
      const QByteArray format = data->data(QString::fromStdString(name));
      bytes += static_cast<std::size_t>(format.size());
      if (bytes > mostBytes) {
        done(KeptFormats{.formats = {}, .lost = true});
        return;
      }
      kept.formats.push_back({name, format.toStdString()});
    }
  }
  done(std::move(kept));
}

std::optional<bool> QtClipboard::holds(std::u16string_view text) {
  const QMimeData* data = SystemClipboard().mimeData(QClipboard::Clipboard);
  // Another program's text, which a reader would have to fetch: what was written is not there.
  if (!ownsClipboard() && reader_ != nullptr) return false;
  if (data == nullptr) return false;
  // Qt keeps the data it was given for as long as the program owns the clipboard.
  if (data == written_ && ownsClipboard()) return writtenText_.is(text);
  return BytesOf(data->data(kPlainText)) == ToUtf8KeepingBytes(text);
}

}  // namespace zumaro::qt
