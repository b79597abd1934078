#include "window/x11/shortcut_setting.h"

#include <X11/keysym.h>

#include <QKeySequence>
#include <QString>

#include "window/texts.h"

namespace zumaro::x11 {
namespace {

// The X keysym of a Qt key, for the keys a shortcut may name; 0 for the others.
std::uint32_t Keysym(Qt::Key key) {
  const int code = static_cast<int>(key);
  // Letters by their small keysym, as the keyboard mapping lists them first.
  if (code >= Qt::Key_A && code <= Qt::Key_Z) return static_cast<std::uint32_t>(XK_a + (code - Qt::Key_A));
  // Below 0x100 Qt names a key by its Latin-1 character, as X does; a capital by its small letter.
  if (code >= Qt::Key_Agrave && code <= Qt::Key_THORN && code != Qt::Key_multiply) {
    return static_cast<std::uint32_t>(code + (XK_agrave - XK_Agrave));
  }
  if ((code >= Qt::Key_Space && code <= Qt::Key_AsciiTilde) || (code >= Qt::Key_nobreakspace && code <= 0xff)) {
    return static_cast<std::uint32_t>(code);
  }
  if (code >= Qt::Key_F1 && code <= Qt::Key_F35) return static_cast<std::uint32_t>(XK_F1 + (code - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Escape:
      return XK_Escape;
    case Qt::Key_Tab:
      return XK_Tab;
    case Qt::Key_Backspace:
      return XK_BackSpace;
    case Qt::Key_Return:
      return XK_Return;
    case Qt::Key_Enter:
      return XK_KP_Enter;
    case Qt::Key_Insert:
      return XK_Insert;
    case Qt::Key_Delete:
      return XK_Delete;
    case Qt::Key_Pause:
      return XK_Pause;
    case Qt::Key_Print:
      return XK_Print;
    case Qt::Key_Home:
      return XK_Home;
    case Qt::Key_End:
      return XK_End;
    case Qt::Key_Left:
      return XK_Left;
    case Qt::Key_Up:
      return XK_Up;
    case Qt::Key_Right:
      return XK_Right;
    case Qt::Key_Down:
      return XK_Down;
    case Qt::Key_PageUp:
      return XK_Page_Up;
    case Qt::Key_PageDown:
      return XK_Page_Down;
    default:
      return 0;
  }
}

ShortcutChoice Refused(std::string text, ShortcutProblem problem) {
  return {.key = std::nullopt, .problem = problem, .text = std::move(text)};
}

}  // namespace

ShortcutChoice ChooseShortcut(const std::optional<std::string>& setting) {
  std::string text = setting.value_or(kDefaultShortcut);
  const QString written = QString::fromStdString(text).trimmed();
  if (written.isEmpty()) return {.key = std::nullopt, .problem = ShortcutProblem::None, .text = std::move(text)};

  const QKeySequence sequence = QKeySequence::fromString(written, QKeySequence::PortableText);
  // One key, pressed at once: a sequence of keys one after another cannot be grabbed.
  if (sequence.count() != 1) return Refused(std::move(text), ShortcutProblem::Unreadable);
  const QKeyCombination combination = sequence[0];
  const std::uint32_t keysym = Keysym(combination.key());
  const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
  constexpr Qt::KeyboardModifiers kNamed = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  if (keysym == 0 || (modifiers & ~kNamed) != Qt::NoModifier) {
    return Refused(std::move(text), ShortcutProblem::Unreadable);
  }
  if (modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::AltModifier)) {
    return Refused(std::move(text), ShortcutProblem::AltGrClash);
  }
  if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == Qt::NoModifier) {
    return Refused(std::move(text), ShortcutProblem::NoModifier);
  }

  ShortcutKey key{.modifiers = 0, .keysym = keysym};
  if (modifiers.testFlag(Qt::ShiftModifier)) key.modifiers |= kShiftModifier;
  if (modifiers.testFlag(Qt::ControlModifier)) key.modifiers |= kControlModifier;
  if (modifiers.testFlag(Qt::AltModifier)) key.modifiers |= kAltModifier;
  if (modifiers.testFlag(Qt::MetaModifier)) key.modifiers |= kMetaModifier;
  return {.key = key, .problem = ShortcutProblem::None, .text = std::move(text)};
}

std::u16string ShortcutProblemText(ShortcutProblem problem, std::string_view text) {
  std::u16string_view end;
  switch (problem) {
    case ShortcutProblem::None:
      return {};
    case ShortcutProblem::Unreadable:
      end = texts::kShortcutUnreadable;
      break;
    case ShortcutProblem::AltGrClash:
      end = texts::kShortcutAltGr;
      break;
    case ShortcutProblem::NoModifier:
      end = texts::kShortcutNoModifier;
      break;
    case ShortcutProblem::NotOnKeyboard:
      end = texts::kShortcutNotOnKeyboard;
      break;
    case ShortcutProblem::Taken:
      end = texts::kShortcutTaken;
      break;
    case ShortcutProblem::Refused:
      end = texts::kShortcutRefused;
      break;
  }
  std::u16string sentence(texts::kShortcutStart);
  sentence += QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
  sentence += end;
  return sentence;
}

}  // namespace zumaro::x11
