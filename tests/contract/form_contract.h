#pragma once

// What every front-end's form1 must be and do, whatever draws it: a typed suite that each
// front-end instantiates with a harness of its own (tests/qt, tests/win32).
//
// A harness builds the real window and answers, in the platform's own terms:
//   Form& form(); FormFrame& frame();
//   FormLook look();                      what the window is
//   std::vector<MenuEntry> menuBar();     the menu as the user reads it
//   void type(std::u16string_view text);  the user types into Text1
//   PixelRect text1Rect(); PixelRect clientRect();  in the client area's pixels
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "window/form.h"
#include "window/form_frame.h"
#include "window/placement.h"

namespace zumaro::testing {

struct FormLook {
  std::u16string caption;
  bool toolWindow = false;
  bool sizable = false;
  bool staysOnTop = false;
  bool minimizeOrMaximize = false;
  bool text1MultiLine = false;
  bool text1VerticalScrollBarOnly = false;
  bool operator==(const FormLook&) const = default;
};

struct MenuEntry {
  std::u16string caption;
  // The key shown beside the caption, such as u"F1"; a separator has neither.
  std::u16string shortcut;
  std::vector<MenuEntry> items;
  bool checked = false;
  bool operator==(const MenuEntry&) const = default;
};

template <typename Harness>
class FormContract : public ::testing::Test {
 protected:
  Harness harness;
};

TYPED_TEST_SUITE_P(FormContract);

TYPED_TEST_P(FormContract, IsASizableToolWindowAboveTheOthersWithItsCaption) {
  const FormLook expected{.caption = u"Zumaro 100 Pelmira 2002",
                          .toolWindow = true,
                          .sizable = true,
                          .staysOnTop = true,
                          .minimizeOrMaximize = false,
                          .text1MultiLine = true,
                          .text1VerticalScrollBarOnly = true};
  EXPECT_EQ(this->harness.look(), expected);
}

MenuEntry OptionsMenu(bool asciiChecked) {
  return {u"&Options", u"", {{u"Texte &ASCII pour courriel (’ « » œ € …)", u"", {}, asciiChecked}}};
}

TYPED_TEST_P(FormContract, HasTheMenuAndSwitchesTheCommandCaption) {
  const MenuEntry aide{u"&?", u"", {{u"&Manuel", u"F1", {}}, {u"", u"", {}}, {u"&A propos", u"", {}}}};
  EXPECT_EQ(this->harness.menuBar(), (std::vector<MenuEntry>{{u"&Kill", u"", {}}, OptionsMenu(false), aide}));
  this->harness.form().setCommandCaption(u"Un&Kill");
  EXPECT_EQ(this->harness.menuBar(), (std::vector<MenuEntry>{{u"Un&Kill", u"", {}}, OptionsMenu(false), aide}));
}

TYPED_TEST_P(FormContract, ChecksTheAsciiItemAsItIsTold) {
  for (const bool checked : {true, true, false, true}) {
    this->harness.form().setAsciiChecked(checked);
    EXPECT_EQ(this->harness.menuBar().at(1), OptionsMenu(checked));
  }
}

TYPED_TEST_P(FormContract, Text1GivesBackExactlyWhatItWasGiven) {
  Form& form = this->harness.form();
  const std::u16string texts[] = {
      u"a\nb", u"a\r\nb\r\n", u"a\rb", u"\n\nÉlève\r", u"Ελληνικά 日本語 € \U0001F600", std::u16string(200000, u'é')};
  for (const std::u16string& text : texts) {
    form.setText1(text);
    EXPECT_EQ(form.text1(), text) << text.size() << " units";
  }
}

TYPED_TEST_P(FormContract, Text1GivesBackWhatTheUserTypedUnlessItIsReadOnly) {
  Form& form = this->harness.form();
  form.setText1(u"copié");
  form.setText1ReadOnly(true);
  this->harness.type(u"x");
  EXPECT_EQ(form.text1(), u"copié");
  form.setText1ReadOnly(false);
  this->harness.type(u"tapé");
  EXPECT_NE(form.text1(), u"copié");
  EXPECT_NE(form.text1().find(u"tapé"), std::u16string::npos) << "typed text is read back";
}

TYPED_TEST_P(FormContract, Text1StaysInsideTheClientArea) {
  FormFrame& frame = this->harness.frame();
  frame.setOuterRect({.left = 10, .top = 20, .width = 300, .height = 200});
  for (const PixelRect asked : {PixelRect{.left = 0, .top = 0, .width = 500, .height = 500},
                                PixelRect{.left = 0, .top = 0, .width = 40, .height = 30}}) {
    frame.setText1Rect(asked);
    const PixelRect client = this->harness.clientRect();
    const PixelRect text1 = this->harness.text1Rect();
    EXPECT_GE(text1.left, 0);
    EXPECT_GE(text1.top, 0);
    EXPECT_LE(text1.left + text1.width, client.width) << "its scroll bar would be cut off";
    EXPECT_LE(text1.top + text1.height, client.height);
    EXPECT_EQ(text1.width, std::min(asked.width, client.width));
    EXPECT_EQ(text1.height, std::min(asked.height, client.height));
  }
}

TYPED_TEST_P(FormContract, KnowsTheExecutablesDate) { EXPECT_TRUE(this->harness.frame().executableDate().has_value()); }

REGISTER_TYPED_TEST_SUITE_P(FormContract, IsASizableToolWindowAboveTheOthersWithItsCaption,
                            HasTheMenuAndSwitchesTheCommandCaption, ChecksTheAsciiItemAsItIsTold,
                            Text1GivesBackExactlyWhatItWasGiven, Text1GivesBackWhatTheUserTypedUnlessItIsReadOnly,
                            Text1StaysInsideTheClientArea, KnowsTheExecutablesDate);

}  // namespace zumaro::testing
