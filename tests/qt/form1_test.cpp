#include "window/qt/form1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <cstdlib>

#include "window/fakes.h"
#include "window/qt/qt_worker.h"

namespace zumaro::qt {
namespace {

class QtForm1Test : public ::testing::Test {
 protected:
  QPlainTextEdit& Text1() { return *form.findChild<QPlainTextEdit*>("Text1"); }
  QAction& action(const char* name) { return *form.findChild<QAction*>(name); }

  testing::FakeClipboard clipboard;
  testing::FakeStore store;
  QtWorker worker;
  Form1 form{clipboard, store, worker};
};

TEST_F(QtForm1Test, IsAToolWindowAboveTheOthersWithItsCaption) {
  EXPECT_EQ(form.windowTitle(), "Zumaro 100 Pelmira 2002");
  EXPECT_EQ(form.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(Text1().toolTip(), "Double-Clic pour convertir");
  EXPECT_EQ(Text1().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(QtForm1Test, HasTheMenuAndSwitchesTheCommandCaption) {
  EXPECT_EQ(action("mnuZUMARO").text(), "&Kill");
  EXPECT_EQ(action("mnuZUMARO").menu(), nullptr);
  EXPECT_EQ(action("mnuMANUEL").text(), "&Manuel");
  EXPECT_EQ(action("mnuMANUEL").shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_TRUE(action("barre").isSeparator());
  EXPECT_EQ(action("mnuABOUT").text(), "&A propos");
  form.setCommandCaption(u"Un&Kill");
  EXPECT_EQ(action("mnuZUMARO").text(), "Un&Kill");
}

TEST_F(QtForm1Test, Text1GivesBackExactlyWhatItWasGiven) {
  for (const std::u16string text : {u"a\r\nb\r\n", u"a\rb", u"\n\nÉlève", u"Ελληνικά 日本語 €"}) {
    form.setText1(text);
    EXPECT_EQ(form.text1(), text);
  }
  const std::u16string longText(200000, u'é');
  form.setText1(longText);
  EXPECT_EQ(form.text1(), longText);
}

TEST_F(QtForm1Test, Text1GivesBackWhatTheUserTyped) {
  form.setText1(u"copié\r\n");
  Text1().setPlainText("tapé");
  EXPECT_EQ(form.text1(), u"tapé");
}

TEST_F(QtForm1Test, Text1StaysInsideTheClientArea) {
  form.resize(200, 120);
  form.setText1Rect({0, 0, 500, 500});
  const QRect client = form.centralWidget()->rect();
  EXPECT_TRUE(client.contains(Text1().geometry())) << Text1().geometry().width() << "x" << Text1().geometry().height();
  EXPECT_GT(Text1().geometry().height(), 0);
}

TEST_F(QtForm1Test, KnowsTheExecutablesDate) { EXPECT_TRUE(form.executableDate().has_value()); }

}  // namespace
}  // namespace zumaro::qt

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
