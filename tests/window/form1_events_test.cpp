#include "window/form1_events.h"

#include <gtest/gtest.h>

#include "window/fakes.h"

namespace zumaro {
namespace {

using testing::FakeClipboard;
using testing::FakeForm;
using testing::FakeScheduler;
using testing::FakeStore;
using testing::FakeWorker;
using testing::ShownBox;

class FakeFrame : public FormFrame {
 public:
  PixelRect outer{1, 2, 3, 4};
  std::vector<PixelRect> screens{{0, 0, 1280, 1024}};
  double dpi = 96;
  std::vector<Monitor> displays;
  PixelRect text1;
  int onTopRequests = 0;
  std::optional<std::u16string> date = u"19/05/2002 15:54:19";

  PixelRect outerRect() const override { return outer; }
  void setOuterRect(const PixelRect& rect) override { outer = rect; }
  std::vector<PixelRect> workAreas() const override { return screens; }
  double dotsPerInch() const override { return dpi; }
  std::vector<Monitor> monitors() const override { return displays; }
  void setText1Rect(const PixelRect& rect) override { text1 = rect; }
  void stayOnTop() override { ++onTopRequests; }
  std::optional<std::u16string> executableDate() const override { return date; }
};

class Form1EventsTest : public ::testing::Test {
 protected:
  FakeClipboard clipboard;
  FakeForm form;
  FakeFrame frame;
  FakeStore store;
  FakeWorker worker;
  FakeScheduler scheduler;
  Form1Events events{clipboard, form, frame, store, worker, scheduler};
};

TEST_F(Form1EventsTest, LoadConvertsAPrefixedTextAndOpensAtTheDefaultPlace) {
  clipboard.content = u"@]}Noël";
  events.load();
  clipboard.deliverFetch();
  worker.finish();
  EXPECT_EQ(clipboard.content, u"Noel");
  EXPECT_EQ(form.caption, u"Un&Kill");
  EXPECT_EQ(frame.outer, (PixelRect{7, 7, 167, 167}));
  EXPECT_TRUE(store.writtenKeys.empty());
}

TEST_F(Form1EventsTest, LoadRestoresThePlacementAndFallsBackOnBadValues) {
  store.values = {{"TOP", "855"}, {"LEFT", "1545"}, {"WIDTH", "4800"}, {"HEIGHT", "3600"}};
  events.load();
  EXPECT_EQ(frame.outer, (PixelRect{103, 57, 320, 240}));

  store.values = {{"TOP", "haut"}, {"LEFT", "1545,0"}, {"WIDTH", "0"}, {"HEIGHT", "-15"}};
  events.load();
  EXPECT_EQ(frame.outer, (PixelRect{103, 7, 167, 167}));

  store.values = {{"WIDTH", "7"}, {"HEIGHT", "1"}};  // too small for a usable text box
  events.load();
  EXPECT_EQ(frame.outer, (PixelRect{7, 7, 100, 100}));

  store.values = {{"TOP", "855"}, {"LEFT", "60000"}};  // on a monitor that is gone
  events.load();
  EXPECT_EQ(frame.outer, (PixelRect{1280 - 167, 57, 167, 167}));
}

// Twips stored from a monitor at 150 % are read at 150 %, and a window on the primary at 100 %
// at 100 %, whichever monitor the window is made on: never a pixel off.
TEST_F(Form1EventsTest, LoadReadsThePlacementAtTheScaleOfTheMonitorItWasStoredFrom) {
  frame.displays = {{{0, 0, 1920, 1080}, 96}, {{1920, 0, 2880, 1620}, 144}};
  frame.screens = {{0, 0, 1920, 1040}, {1920, 0, 2880, 1580}};
  struct Case {
    double windowDpi;
    Placement stored;
    PixelRect expected;
  };
  for (const Case& c : {Case{96, {1001, 30011, 4801, 3599}, {3001, 100, 480, 360}},
                        Case{144, {1001, 30011, 4801, 3599}, {3001, 100, 480, 360}},
                        Case{144, {855, 1545, 4800, 3600}, {103, 57, 320, 240}}}) {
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
  frame.outer = {1500, 700, 300, 300};
  frame.screens = {{0, 0, 1920, 1080}};
  events.screensChanged();
  EXPECT_EQ(frame.outer, (PixelRect{1500, 700, 300, 300}));
  frame.screens = {{0, 0, 1366, 768}};  // the laptop alone, its monitor unplugged
  events.screensChanged();
  EXPECT_EQ(frame.outer, (PixelRect{1066, 468, 300, 300}));
}

TEST_F(Form1EventsTest, UnloadWritesTheOuterPlacementInTwips) {
  frame.dpi = 120;
  frame.outer = {100, 50, 300, 200};
  events.unload();
  EXPECT_EQ(store.writtenKeys, (std::vector<std::string>{"TOP", "LEFT", "WIDTH", "HEIGHT"}));
  EXPECT_EQ(store.values, (std::map<std::string, std::string>{
                              {"TOP", "600"}, {"LEFT", "1200"}, {"WIDTH", "3600"}, {"HEIGHT", "2400"}}));
  events.load();
  EXPECT_EQ(frame.outer, (PixelRect{100, 50, 300, 200}));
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
  frame.outer = {7, 7, 167, 167};
  events.resize();
  EXPECT_EQ(frame.text1, (PixelRect{0, 0, 160, 127}));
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
