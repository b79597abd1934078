#include "window/form1_events.h"

#include <gtest/gtest.h>

#include "window/desk.h"

namespace zumaro {
namespace {

using testing::ShownBox;

class Form1EventsTest : public testing::Desk<> {
 protected:
  Form1Events events{clipboard, form, frame, store, worker, scheduler};
};

TEST_F(Form1EventsTest, LoadConvertsAPrefixedTextAndOpensAtTheDefaultPlace) {
  clipboard.content = u"@]}Noël";
  events.load();
  clipboard.deliverFetch();
  worker.finish();
  EXPECT_EQ(clipboard.content, u"Noel");
  EXPECT_EQ(form.caption, u"Un&Kill");
  EXPECT_EQ(frame.outer, (PixelRect{.left = 7, .top = 7, .width = 167, .height = 167}));
  EXPECT_TRUE(store.writtenKeys.empty());
}

TEST_F(Form1EventsTest, LoadRestoresThePlacementAndFallsBackOnBadValues) {
  store.values = {{"TOP", "855"}, {"LEFT", "1545"}, {"WIDTH", "4800"}, {"HEIGHT", "3600"}};
  events.load();
  EXPECT_EQ(frame.outer, (PixelRect{.left = 103, .top = 57, .width = 320, .height = 240}));

  store.values = {{"TOP", "haut"}, {"LEFT", "1545,0"}, {"WIDTH", "0"}, {"HEIGHT", "-15"}};
  events.load();
  EXPECT_EQ(frame.outer, (PixelRect{.left = 103, .top = 7, .width = 167, .height = 167}));

  store.values = {{"WIDTH", "7"}, {"HEIGHT", "1"}};  // too small for a usable text box
  events.load();
  EXPECT_EQ(frame.outer, (PixelRect{.left = 7, .top = 7, .width = 100, .height = 100}));

  store.values = {{"TOP", "855"}, {"LEFT", "60000"}};  // on a monitor that is gone
  events.load();
  EXPECT_EQ(frame.outer, (PixelRect{.left = 1280 - 167, .top = 57, .width = 167, .height = 167}));
}

// Twips stored from a monitor at 150 % are read at 150 %, and a window on the primary at 100 %
// at 100 %, whichever monitor the window is made on: never a pixel off.
TEST_F(Form1EventsTest, LoadReadsThePlacementAtTheScaleOfTheMonitorItWasStoredFrom) {
  frame.displays = {{.area = {.left = 0, .top = 0, .width = 1920, .height = 1080}, .dotsPerInch = 96},
                    {.area = {.left = 1920, .top = 0, .width = 2880, .height = 1620}, .dotsPerInch = 144}};
  frame.screens = {{.left = 0, .top = 0, .width = 1920, .height = 1040},
                   {.left = 1920, .top = 0, .width = 2880, .height = 1580}};
  struct Case {
    double windowDpi;
    Placement stored;
    PixelRect expected;
  };
  const Placement far{.left = 30011, .top = 1001, .width = 4801, .height = 3599};
  const Placement near{.left = 1545, .top = 855, .width = 4800, .height = 3600};
  for (const Case& c : {Case{96, far, {.left = 3001, .top = 100, .width = 480, .height = 360}},
                        Case{144, far, {.left = 3001, .top = 100, .width = 480, .height = 360}},
                        Case{144, near, {.left = 103, .top = 57, .width = 320, .height = 240}}}) {
    frame.dpi = c.windowDpi;
    store.values = {{"TOP", std::to_string(c.stored.top)},
                    {"LEFT", std::to_string(c.stored.left)},
                    {"WIDTH", std::to_string(c.stored.width)},
                    {"HEIGHT", std::to_string(c.stored.height)}};
    events.load();
    EXPECT_EQ(frame.outer, c.expected) << "made at " << c.windowDpi << " dpi, stored left " << c.stored.left;
  }
}

TEST_F(Form1EventsTest, AScreenThatShrinksUnderTheWindowBringsItBack) {
  frame.outer = {.left = 1500, .top = 700, .width = 300, .height = 300};
  frame.screens = {{.left = 0, .top = 0, .width = 1920, .height = 1080}};
  events.screensChanged();
  EXPECT_EQ(frame.outer, (PixelRect{.left = 1500, .top = 700, .width = 300, .height = 300}));
  frame.screens = {{.left = 0, .top = 0, .width = 1366, .height = 768}};  // the laptop alone, its monitor unplugged
  events.screensChanged();
  EXPECT_EQ(frame.outer, (PixelRect{.left = 1066, .top = 468, .width = 300, .height = 300}));
}

TEST_F(Form1EventsTest, UnloadWritesTheOuterPlacementInTwips) {
  frame.dpi = 120;
  frame.outer = {.left = 100, .top = 50, .width = 300, .height = 200};
  events.unload();
  EXPECT_EQ(store.writtenKeys, (std::vector<std::string>{"TOP", "LEFT", "WIDTH", "HEIGHT"}));
  EXPECT_EQ(store.values, (std::map<std::string, std::string>{
                              {"TOP", "600"}, {"LEFT", "1200"}, {"WIDTH", "3600"}, {"HEIGHT", "2400"}}));
  events.load();
  EXPECT_EQ(frame.outer, (PixelRect{.left = 100, .top = 50, .width = 300, .height = 200}));
}

TEST_F(Form1EventsTest, AStoreThatCannotBeWrittenIsToldAtClose) {
  events.unload();
  EXPECT_TRUE(form.boxes.empty());
  store.failFlush = true;
  events.unload();
  ASSERT_EQ(form.boxes.size(), 1u);
  EXPECT_EQ(form.boxes[0].prompt, u"La position de la fenêtre n'a pas pu être enregistrée : accès refusé");
  EXPECT_EQ(form.boxes[0].icon, MessageIcon::Critical);
}

TEST_F(Form1EventsTest, ResizeAndActivateReachTheFrame) {
  frame.outer = {.left = 7, .top = 7, .width = 167, .height = 167};
  events.resize();
  EXPECT_EQ(frame.text1, (PixelRect{.left = 0, .top = 0, .width = 160, .height = 127}));
  events.activate();
  EXPECT_EQ(frame.onTopRequests, 1);
}

TEST_F(Form1EventsTest, ManualShowsTheProcedure) {
  events.mnuMANUEL_Click();
  const std::u16string manual =
      u"Pour automatiser la Procédure\r\n"
      u"1°) Tapez @]} en tout début du message\r\n"
      u"2°) Sélectionnez le texte à convertir avec CTRL+A\r\n"
      u"3°) Copiez ce texte dans ZUMARO avec CTRL+C\r\n"
      u"4°) Recopiez le texte converti avec CTRL+V\r\n"
      u"NB: La même Manip réversible se fait avec le Menu KILL (ALT+K) et s'annule avec UNKILL (alt+K)\r\n"
      u"Le CODE @]} d'automatisation est alors ignoré";
  EXPECT_EQ(form.boxes, (std::vector<ShownBox>{{manual, MessageIcon::None, u"Zumaro"}}));
}

TEST_F(Form1EventsTest, AboutShowsTheVersionAndTheExecutablesDate) {
  events.mnuABOUT_Click();
  frame.date.reset();
  events.mnuABOUT_Click();
  const std::u16string prompt = u"Zumaro supprime simplement les accents d'un texte ouvert";
  EXPECT_EQ(form.boxes,
            (std::vector<ShownBox>{{prompt, MessageIcon::Information, u"ZUMARO Version 1.2.0 du 19/05/2002 15:54:19"},
                                   {prompt, MessageIcon::Information, u"ZUMARO Version 1.2.0"}}));
}

TEST_F(Form1EventsTest, TheTimerGoesOnWhileAHelpBoxIsOpenAndItsBoxWaitsForIt) {
  form.whileBoxIsOpen = [&] {
    form.whileBoxIsOpen = nullptr;
    clipboard.content = u"@]}Noël";
    events.timer();
    clipboard.deliverFetch();
    worker.finish();
    EXPECT_EQ(clipboard.content, u"Noel");
    clipboard.content = u"@]}";
    events.timer();
    clipboard.deliverFetch();
    EXPECT_EQ(form.boxes.size(), 1u);
  };
  events.mnuMANUEL_Click();
  ASSERT_EQ(form.boxes.size(), 2u);
  EXPECT_EQ(form.boxes[1].title, u"DESOLE JE N'AI RIEN A TRAITER, CHER MAITRE ADORE");
}

}  // namespace
}  // namespace zumaro
