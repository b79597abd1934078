#include "window/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "window/linux/clipboard_conventions.h"
#include "window/linux/text_formats.h"
#include "window/utf8_text.h"

namespace zumaro::qt {
namespace {

QClipboard& SystemClipboard() { return *QGuiApplication::clipboard(); }

constexpr char kPlainText[] = "text/plain";

std::string_view BytesOf(const QByteArray& data) { return {data.constData(), static_cast<std::size_t>(data.size())}; }

}  // namespace

QtClipboard::QtClipboard() {
  QObject::connect(&SystemClipboard(), &QClipboard::dataChanged, &connections_, [this] { ++changes_; });
}

void QtClipboard::watch(std::function<void()> changed) {
  // Queued: Qt tells of the program's own write from inside it.
  QObject::connect(&SystemClipboard(), &QClipboard::dataChanged, &connections_, std::move(changed),
                   Qt::QueuedConnection);
}

void QtClipboard::fetch(std::function<void(Fetched)> done) {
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

void QtClipboard::write(std::u16string_view text, PreparedText& prepared, const std::vector<FormatBytes>& beside) {
  auto* data = new QMimeData;
  for (const FormatBytes& format : beside) {
    data->setData(QString::fromStdString(format.name), QByteArray(format.bytes.data(), qsizetype(format.bytes.size())));
  }
  data->setData(kPlainText, static_cast<Utf8Bytes&>(prepared).bytes);
  SystemClipboard().setMimeData(data, QClipboard::Clipboard);
  written_ = data;
  writtenText_.remember(text);
}

void QtClipboard::writeFormats(const std::vector<FormatBytes>& formats) {
  auto* data = new QMimeData;
  std::vector<std::string_view> names;
  for (const FormatBytes& format : formats) {
    names.push_back(format.name);
    if (CarriesPlainText(format.name)) continue;
    data->setData(QString::fromStdString(format.name), QByteArray(format.bytes.data(), qsizetype(format.bytes.size())));
  }
  std::optional<std::u16string> text;
  if (const TextFormat* found = FindTextFormat(names)) {
    for (const FormatBytes& format : formats) {
      if (format.name != found->name) continue;
      text = found->encoding == TextEncoding::Utf8 ? FromUtf8KeepingBytes(format.bytes)
                                                   : std::u16string(format.bytes.begin(), format.bytes.end());
      // Latin-1 bytes are the characters' codes.
      if (found->encoding == TextEncoding::Latin1) {
        for (std::size_t i = 0; i < text->size(); ++i) (*text)[i] = static_cast<unsigned char>(format.bytes[i]);
      }
      data->setData(kPlainText, QByteArray::fromStdString(ToUtf8KeepingBytes(*text)));
      break;
    }
  }
  SystemClipboard().setMimeData(data, QClipboard::Clipboard);
  written_ = data;
  if (text) {
    writtenText_.remember(*text);
  } else {
    writtenText_.forget();
  }
}

void QtClipboard::keep(const std::vector<std::string>& names, std::size_t mostBytes,
                       std::function<void(KeptFormats)> done) {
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
  if (data == nullptr) return false;
  // Qt keeps the data it was given for as long as the program owns the clipboard.
  if (data == written_ && SystemClipboard().ownsClipboard()) return writtenText_.is(text);
  return BytesOf(data->data(kPlainText)) == ToUtf8KeepingBytes(text);
}

}  // namespace zumaro::qt
