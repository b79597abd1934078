#include "window/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "window/failure.h"
#include "window/qt/qt_text.h"

namespace zumaro::qt {
namespace {

QClipboard& SystemClipboard() { return *QGuiApplication::clipboard(); }

// Password managers mark what they copy with this hint so that clipboard tools leave it alone.
constexpr char kPasswordManagerHint[] = "x-kde-passwordManagerHint";

}  // namespace

QtClipboard::QtClipboard() {
  QObject::connect(&SystemClipboard(), &QClipboard::dataChanged, &connections_, [this] { ++changes_; });
}

bool QtClipboard::hasText() {
  const QMimeData* data = SystemClipboard().mimeData(QClipboard::Clipboard);
  return data != nullptr && data->hasText();
}

std::u16string QtClipboard::text() {
  const QString text = SystemClipboard().text(QClipboard::Clipboard);
  // Qt gives an empty text when the owner did not deliver it in time: tried again soon.
  if (text.isEmpty() && hasText()) throw ClipboardBusy(u"");
  return FromQString(text);
}

void QtClipboard::replaceText(std::u16string_view text) {
  SystemClipboard().setText(ToQString(text), QClipboard::Clipboard);
}

bool QtClipboard::holds(std::u16string_view text) {
  // Compared where Qt keeps it, without a copy: the text may be large.
  return hasText() && SystemClipboard().text(QClipboard::Clipboard) == QStringView(text.data(), text.size());
}

bool QtClipboard::isSecret() {
  const QMimeData* data = SystemClipboard().mimeData(QClipboard::Clipboard);
  return data != nullptr && data->data(kPasswordManagerHint) == "secret";
}

}  // namespace zumaro::qt
