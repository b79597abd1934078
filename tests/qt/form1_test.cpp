#include "window/qt/form1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <cstdlib>

#include "contract/form_contract.h"
#include "window/fakes.h"
#include "window/qt/qt_text.h"
#include "window/qt/qt_worker.h"

namespace zumaro::qt {
namespace {

using zumaro::testing::FormLook;
using zumaro::testing::MenuEntry;

PixelRect FromQRect(const QRect& rect) {
  return {.left = rect.x(), .top = rect.y(), .width = rect.width(), .height = rect.height()};
}

std::vector<MenuEntry> Entries(const QList<QAction*>& actions) {
  std::vector<MenuEntry> entries;
  for (const QAction* action : actions) {
    MenuEntry entry{FromQString(action->text()), FromQString(action->shortcut().toString()), {}, action->isChecked()};
    if (action->menu() != nullptr) entry.items = Entries(action->menu()->actions());
    entries.push_back(std::move(entry));
  }
  return entries;
}

class QtHarness {
 public:
  Form& form() { return form_; }
  FormFrame& frame() { return form_; }

  FormLook look() {
    const Qt::WindowFlags flags = form_.windowFlags();
    return {.caption = FromQString(form_.windowTitle()),
            .toolWindow = (flags & Qt::WindowType_Mask) == Qt::Tool,
            .sizable = form_.minimumSize() != form_.maximumSize(),
            .staysOnTop = flags.testFlag(Qt::WindowStaysOnTopHint),
            .minimizeOrMaximize = (flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) != 0,
            .text1MultiLine = form_.findChild<QPlainTextEdit*>("Text1") != nullptr,
            .text1VerticalScrollBarOnly = text1().verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn &&
                                          text1().horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff};
  }
  std::vector<MenuEntry> menuBar() { return Entries(form_.menuBar()->actions()); }
  void type(std::u16string_view text) {
    text1().moveCursor(QTextCursor::End);
    for (const QChar character : ToQString(text)) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
      QCoreApplication::sendEvent(&text1(), &press);
    }
  }
  PixelRect text1Rect() { return FromQRect(text1().geometry()); }
  PixelRect clientRect() { return FromQRect(form_.centralWidget()->rect()); }

  QPlainTextEdit& text1() { return *form_.findChild<QPlainTextEdit*>("Text1"); }

 private:
  zumaro::testing::FakeClipboard clipboard_;
  zumaro::testing::FakeStore store_;
  QtWorker worker_;
  Form1 form_{clipboard_, store_, worker_};

 public:
  zumaro::testing::FakeStore& store() { return store_; }
};

}  // namespace
}  // namespace zumaro::qt

namespace zumaro::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, FormContract, qt::QtHarness);
}  // namespace zumaro::testing

namespace zumaro::qt {
namespace {

TEST(QtForm1, Text1ShowsItsTooltipAndF1WorksWhereverTheFocusIs) {
  QtHarness harness;
  EXPECT_EQ(harness.text1().toolTip(), "Double-Clic pour convertir");
  Form1& form = static_cast<Form1&>(harness.form());
  const QAction* manuel = form.findChild<QAction*>("mnuMANUEL");
  ASSERT_NE(manuel, nullptr);
  EXPECT_TRUE(form.actions().contains(manuel)) << "F1 must reach the window with the menu closed";
}

// Qt checks a checkable item as it is clicked; the option decides instead, and is kept.
TEST(QtForm1, TheAsciiItemTurnsTheOptionOnAndOff) {
  QtHarness harness;
  Form1& form = static_cast<Form1&>(harness.form());
  QAction* ascii = form.findChild<QAction*>("mnuASCII");
  ASSERT_NE(ascii, nullptr);
  for (const bool on : {true, false}) {
    ascii->trigger();
    EXPECT_EQ(ascii->isChecked(), on);
    EXPECT_EQ(harness.store().values["ASCII"], on ? "1" : "0");
  }
}

}  // namespace
}  // namespace zumaro::qt

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
