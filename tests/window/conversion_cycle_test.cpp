#include "window/conversion_cycle.h"

#include <gtest/gtest.h>

#include "window/fakes.h"
#include "window/texts.h"

namespace zumaro {
namespace {

using testing::FakeClipboard;
using testing::FakeForm;
using testing::ShownBox;

const ShownBox kRefusal{std::u16string(texts::kNothingToConvertPrompt), MessageIcon::Critical,
                        std::u16string(texts::kNothingToConvertTitle)};

class ConversionCycleTest : public ::testing::Test {
 protected:
  void copy(std::u16string text) { clipboard.content = std::move(text); }

  void expectState(std::u16string_view onClipboard, std::u16string_view text1, std::u16string_view saved,
                   std::u16string_view caption) {
    EXPECT_EQ(clipboard.content, std::u16string(onClipboard));
    EXPECT_EQ(form.Text1, text1);
    EXPECT_EQ(form.Tag, saved);
    EXPECT_EQ(form.caption, caption);
  }

  FakeClipboard clipboard;
  FakeForm form;
  ModalBoxes boxes{form};
  ConversionCycle cycle{clipboard, form, boxes};
};

TEST_F(ConversionCycleTest, MirrorsPlainTextWithoutConverting) {
  for (const std::u16string text : {u"Élève", u"a@]}b", u"@]", u" @]}x"}) {
    copy(text);
    cycle.tick();
    expectState(text, text, u"", u"&Kill");
  }
  EXPECT_EQ(clipboard.writes, 0);
}

TEST_F(ConversionCycleTest, ConvertsAPrefixedTextAndShowsTheResult) {
  copy(u"@]}Élève à Noël");
  cycle.tick();
  expectState(u"Eleve a Noel", u"Eleve a Noel", u"Élève à Noël", u"Un&Kill");
  EXPECT_TRUE(form.boxes.empty());
}

TEST_F(ConversionCycleTest, CommandConvertsThenRestores) {
  copy(u"Noël");
  cycle.tick();
  cycle.command();
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
  cycle.command();
  expectState(u"Noël", u"Noël", u"", u"&Kill");
  cycle.command();
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
}

TEST_F(ConversionCycleTest, RestoresWithoutConsultingText1) {
  copy(u"@]}été");
  cycle.tick();
  form.Text1.clear();
  clipboard.content.reset();
  cycle.command();
  expectState(u"été", u"été", u"", u"&Kill");
}

TEST_F(ConversionCycleTest, KeepsText1WhenTheClipboardHoldsNoTextAndConvertsIt) {
  copy(u"Çà");
  cycle.tick();
  clipboard.content.reset();  // a picture was copied
  cycle.tick();
  EXPECT_EQ(form.Text1, u"Çà");
  cycle.command();
  expectState(u"Ca", u"Ca", u"Çà", u"Un&Kill");
}

TEST_F(ConversionCycleTest, OverwritesTypedTextButLeavesAnUnchangedTextAlone) {
  copy(u"copié");
  cycle.tick();
  cycle.tick();
  EXPECT_EQ(form.text1Writes, 1);
  form.Text1 = u"tapé";
  cycle.tick();
  EXPECT_EQ(form.Text1, u"copié");
}

TEST_F(ConversionCycleTest, RefusesToConvertNothingOnce) {
  copy(u"@]}");
  cycle.tick();
  cycle.tick();
  cycle.tick();
  EXPECT_EQ(form.boxes, std::vector<ShownBox>{kRefusal});
  expectState(u"@]}", u"", u"", u"&Kill");

  copy(u"autre");
  cycle.tick();
  copy(u"@]}");
  cycle.tick();
  EXPECT_EQ(form.boxes.size(), 2u);
}

TEST_F(ConversionCycleTest, CommandRefusesAnEmptyText1EveryTime) {
  cycle.command();
  cycle.command();
  EXPECT_EQ(form.boxes, (std::vector<ShownBox>{kRefusal, kRefusal}));
  EXPECT_FALSE(clipboard.content.has_value());
}

TEST_F(ConversionCycleTest, APrefixedTextCopiedWhileAConversionIsPendingIsConverted) {
  copy(u"@]}première");
  cycle.tick();
  copy(u"@]}deuxième");
  cycle.tick();
  expectState(u"deuxieme", u"deuxieme", u"deuxième", u"Un&Kill");
}

TEST_F(ConversionCycleTest, ATextWithTwoPrefixesEndsConvertedOnce) {
  copy(u"@]}@]}abc");
  cycle.tick();
  expectState(u"abc", u"abc", u"abc", u"Un&Kill");
  EXPECT_TRUE(form.boxes.empty());
}

TEST_F(ConversionCycleTest, ConvertsTextsOfAnyLength) {
  const std::u16string longText(100000, u'é');
  copy(u"@]}" + longText);
  cycle.tick();
  EXPECT_EQ(clipboard.content, std::u16string(100000, u'e'));
  EXPECT_EQ(form.Tag, longText);
}

TEST_F(ConversionCycleTest, LeavesASecretAlone) {
  copy(u"@]}motdepasse");
  clipboard.secret = true;
  cycle.tick();
  expectState(u"@]}motdepasse", u"", u"", u"&Kill");
}

TEST_F(ConversionCycleTest, AFailedWriteIsShownAndLeavesTheClipboardAsItWas) {
  copy(u"Noël");
  cycle.tick();
  clipboard.failWrites = true;
  cycle.command();
  EXPECT_EQ(form.boxes, (std::vector<ShownBox>{{u"Presse-papiers verrouillé", MessageIcon::Critical, u"BOUTON CMD1"}}));
  EXPECT_EQ(clipboard.content, u"Noël");
  EXPECT_EQ(form.caption, u"&Kill");

  // The saved original is kept, so the next command puts it back.
  clipboard.failWrites = false;
  cycle.command();
  expectState(u"Noël", u"Noël", u"", u"&Kill");
}

TEST_F(ConversionCycleTest, AFailureInTheClosingTickEndsTheCommand) {
  copy(u"@]}Noël");
  clipboard.failReadsAfterWrite = true;
  cycle.tick();
  EXPECT_EQ(form.boxes, (std::vector<ShownBox>{{u"Presse-papiers occupé", MessageIcon::Critical, u"BOUTON CMD1"}}));
  expectState(u"Noel", u"Noël", u"Noël", u"Un&Kill");
}

TEST_F(ConversionCycleTest, ScheduledTicksWaitForTheNextTickWhenTheClipboardIsBusy) {
  copy(u"@]}Noël");
  clipboard.failReads = true;
  cycle.scheduledTick();
  EXPECT_TRUE(form.boxes.empty());
  clipboard.failReads = false;
  cycle.scheduledTick();
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
}

TEST_F(ConversionCycleTest, ScheduledTicksWaitWhileABoxIsOpen) {
  copy(u"@]}");
  form.whileBoxIsOpen = [&] {
    copy(u"@]}Noël");
    cycle.scheduledTick();
  };
  cycle.scheduledTick();
  EXPECT_EQ(form.boxes.size(), 1u);
  EXPECT_EQ(clipboard.content, u"@]}Noël");

  form.whileBoxIsOpen = nullptr;
  cycle.scheduledTick();
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
}

TEST_F(ConversionCycleTest, ACommandDeliveredWhileItsFailureBoxIsOpenIsIgnored) {
  copy(u"Noël");
  cycle.tick();
  cycle.command();
  clipboard.failWrites = true;
  form.whileBoxIsOpen = [&] {
    clipboard.failWrites = false;  // the other program lets go while the box waits
    cycle.command();
  };
  cycle.command();
  EXPECT_EQ(form.boxes.size(), 1u);
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
}

TEST_F(ConversionCycleTest, ANoticeOfItsOwnWriteDoesNotRunTheCycleAgain) {
  // Some platforms report a change of the clipboard while the write is still under way.
  struct ReportingClipboard : FakeClipboard {
    ConversionCycle* cycle = nullptr;
    bool writing = false;
    int readsWhileWriting = 0;
    std::u16string text() override {
      readsWhileWriting += writing;
      return FakeClipboard::text();
    }
    void replaceText(std::u16string_view text) override {
      writing = true;
      FakeClipboard::replaceText(text);
      cycle->scheduledTick();
      writing = false;
    }
  } reporting;
  ConversionCycle reportingCycle{reporting, form, boxes};
  reporting.cycle = &reportingCycle;
  reporting.content = u"@]}Noël";
  reportingCycle.scheduledTick();
  EXPECT_EQ(reporting.readsWhileWriting, 0);
  EXPECT_EQ(reporting.content, u"Noel");
  EXPECT_EQ(form.Tag, u"Noël");
  EXPECT_EQ(form.Text1, u"Noel");
}

}  // namespace
}  // namespace zumaro
