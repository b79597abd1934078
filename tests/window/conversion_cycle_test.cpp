#include "window/conversion_cycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "window/desk.h"
#include "window/texts.h"

namespace zumaro {
namespace {

using testing::FakeClipboard;
using testing::FakeForm;
using testing::FakeScheduler;
using testing::Settle;
using testing::ShownBox;

const ShownBox kRefusal{std::u16string(texts::kNothingToConvertPrompt), MessageIcon::Critical,
                        std::u16string(texts::kNothingToConvertTitle)};

class ConversionCycleTest : public testing::Desk<> {
 protected:
  void expectState(std::u16string_view onClipboard, std::u16string_view text1, std::u16string_view saved,
                   std::u16string_view caption) {
    EXPECT_EQ(clipboard.content, std::u16string(onClipboard));
    EXPECT_EQ(form.Text1, text1);
    EXPECT_EQ(form.Tag, saved);
    EXPECT_EQ(form.caption, caption);
  }

  // A tick or a command, then what the event loop delivers after it.
  void tick() {
    cycle.tick();
    settle();
  }
  void command() {
    cycle.command();
    settle();
  }

  Clipboard cached{clipboard};
  ModalBoxes boxes{form, scheduler};
  ConversionCycle cycle{cached, form, boxes, worker, scheduler};
};

TEST_F(ConversionCycleTest, MirrorsPlainTextWithoutConverting) {
  for (const std::u16string text : {u"Élève", u"a@]}b", u"@]", u" @]}x"}) {
    copy(text);
    tick();
    expectState(text, text, u"", u"&Kill");
  }
  EXPECT_EQ(clipboard.writes, 0);
}

TEST_F(ConversionCycleTest, ConvertsAPrefixedTextAndShowsTheResult) {
  copy(u"@]}Élève à Noël");
  tick();
  expectState(u"Eleve a Noel", u"Eleve a Noel", u"Élève à Noël", u"Un&Kill");
  EXPECT_TRUE(form.boxes.empty());
}

TEST_F(ConversionCycleTest, CommandConvertsThenRestores) {
  copy(u"Noël");
  tick();
  command();
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
  command();
  expectState(u"Noël", u"Noël", u"", u"&Kill");
  command();
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
}

TEST_F(ConversionCycleTest, RestoresWithoutConsultingText1) {
  copy(u"@]}été");
  tick();
  form.Text1.clear();
  clipboard.content.reset();
  command();
  expectState(u"été", u"été", u"", u"&Kill");
}

TEST_F(ConversionCycleTest, KillWithoutTextOnTheClipboardRefusesAndWritesNothing) {
  copy(u"Çà");
  tick();
  clipboard.content.reset();  // a picture was copied
  tick();
  EXPECT_EQ(form.Text1, u"Çà");
  command();
  EXPECT_EQ(form.boxes, std::vector<ShownBox>{kRefusal});
  EXPECT_FALSE(clipboard.content.has_value());
  EXPECT_EQ(form.Tag, u"");
  EXPECT_EQ(clipboard.writes, 0);
}

TEST_F(ConversionCycleTest, ReadsTheClipboardOnlyWhenItChanges) {
  copy(u"copié");
  tick();
  form.Text1 = u"tapé";
  tick();
  EXPECT_EQ(form.Text1, u"tapé");
  EXPECT_EQ(form.text1Writes, 1);
  clipboard.changed();  // the same text copied again
  tick();
  EXPECT_EQ(form.Text1, u"copié");
}

TEST_F(ConversionCycleTest, RefusesToConvertNothingOnce) {
  copy(u"@]}");
  tick();
  tick();
  clipboard.changed();  // reported as new, but the same text
  tick();
  EXPECT_EQ(form.boxes, std::vector<ShownBox>{kRefusal});
  expectState(u"@]}", u"", u"", u"&Kill");

  copy(u"autre");
  tick();
  copy(u"@]}");
  tick();
  EXPECT_EQ(form.boxes.size(), 2u);
}

TEST_F(ConversionCycleTest, CommandRefusesAnEmptyText1EveryTime) {
  command();
  command();
  EXPECT_EQ(form.boxes, (std::vector<ShownBox>{kRefusal, kRefusal}));
  EXPECT_FALSE(clipboard.content.has_value());
}

TEST_F(ConversionCycleTest, APrefixedTextCopiedWhileAConversionIsPendingIsConverted) {
  copy(u"@]}première");
  tick();
  copy(u"@]}deuxième");
  tick();
  expectState(u"deuxieme", u"deuxieme", u"deuxième", u"Un&Kill");
}

TEST_F(ConversionCycleTest, EveryLeadingPrefixIsCutAndTheTextConvertedOnce) {
  for (const std::size_t prefixes : {2u, 100000u}) {
    std::u16string text;
    for (std::size_t i = 0; i < prefixes; ++i) text += u"@]}";
    copy(text + u"@]ébc");
    tick();
    expectState(u"@]ebc", u"@]ebc", u"@]ébc", u"Un&Kill");
    EXPECT_EQ(clipboard.writes, 1);
    clipboard.writes = 0;
    form.Tag.clear();
  }
  EXPECT_TRUE(form.boxes.empty());
}

TEST_F(ConversionCycleTest, Text1ShowsALongTextsBeginningAndKillConvertsItWhole) {
  const std::size_t most = ConversionCycle::kMostShownUnits;
  // A character outside the Basic Multilingual Plane astride the limit is not cut in half.
  const std::u16string text = std::u16string(most - 1, u'é') + u"\U0001F600" + std::u16string(10, u'à');
  copy(text);
  tick();
  EXPECT_EQ(form.Text1, std::u16string(most - 1, u'é') + std::u16string(texts::kTextCut));
  // A part cannot be edited: converting it would put the part on the clipboard for the whole.
  EXPECT_TRUE(form.text1ReadOnly);
  command();
  EXPECT_EQ(clipboard.content, std::u16string(most - 1, u'e') + u"\U0001F600" + std::u16string(10, u'a'));
  EXPECT_EQ(form.Tag, text);
  EXPECT_EQ(form.Text1.size(), most - 1 + texts::kTextCut.size());
  EXPECT_TRUE(form.text1ReadOnly);
  copy(u"Noël");
  tick();
  EXPECT_EQ(form.Text1, u"Noël");
  EXPECT_FALSE(form.text1ReadOnly);
}

TEST_F(ConversionCycleTest, KillRightAfterACopyConvertsThatCopy) {
  copy(u"ancien");
  tick();
  copy(u"Noël");  // no tick yet
  command();
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
}

// Kill, then another program copies: the next command converts that copy, never puts the older
// original over it, whether the copy was looked at by a tick first or not.
TEST_F(ConversionCycleTest, ACopyMadeWhileAConversionIsPendingIsConvertedNext) {
  struct Case {
    const char* name;
    bool tickFirst;
    std::map<std::string, std::string> formats;
  };
  for (const Case& c : {Case{"looked at by a tick", true, {}}, Case{"with no tick between", false, {}},
                        Case{"with its formatting", true, {{"text/html", "<b>Second déjà</b>"}}}}) {
    SCOPED_TRACE(c.name);
    copy(u"Premier message à Noël");
    tick();
    command();
    expectState(u"Premier message a Noel", u"Premier message a Noel", u"Premier message à Noël", u"Un&Kill");
    copy(u"Second message, déjà écrit");
    clipboard.formats = c.formats;
    if (c.tickFirst) {
      tick();
      expectState(u"Second message, déjà écrit", u"Second message, déjà écrit", u"", u"&Kill");
    }
    command();
    expectState(u"Second message, deja ecrit", u"Second message, deja ecrit", u"Second message, déjà écrit",
                u"Un&Kill");
    command();
    expectState(u"Second message, déjà écrit", u"Second message, déjà écrit", u"", u"&Kill");
    EXPECT_EQ(clipboard.formats, c.formats) << "Unkill gives back the new copy's formats, not the first's";
  }
  EXPECT_TRUE(form.boxes.empty());
}

// What the pending conversion wrote, seen again as a change (a clipboard manager taking it over,
// or the write seen late) or a clipboard its owner emptied, is not a copy: Unkill still restores.
// A picture, a password manager's copy or any other text is one: the command leaves it alone or
// converts it.
TEST_F(ConversionCycleTest, OnlyAnotherProgramsCopyEndsAPendingConversion) {
  struct Case {
    const char* name;
    std::function<void(FakeClipboard&)> change;
    bool endsIt;
    std::optional<std::u16string> afterCommand;
    bool refused;
  };
  const Case cases[] = {
      {"the converted text taken over", [](FakeClipboard& c) { c.changed(); }, false, u"Noël", false},
      {"the converted text taken over with formats",
       [](FakeClipboard& c) {
         c.formats = {{"text/html", "x"}};
       },
       false, u"Noël", false},
      {"emptied", [](FakeClipboard& c) { c.content.reset(); }, false, u"Noël", false},
      {"a picture",
       [](FakeClipboard& c) {
         c.content.reset();
         c.formats = {{"image/png", "\x89PNG"}};
       },
       true, std::nullopt, true},
      {"a secret",
       [](FakeClipboard& c) {
         c.content = u"motdepassé";
         c.secret = true;
       },
       true, u"motdepassé", true},
      {"the original copied again", [](FakeClipboard& c) { c.content = u"Noël"; }, true, u"Noel", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClipboard other;
    Clipboard otherCached{other};
    FakeForm otherForm;
    ModalBoxes otherBoxes{otherForm, scheduler};
    ConversionCycle otherCycle{otherCached, otherForm, otherBoxes, worker, scheduler};
    const auto run = [&](void (ConversionCycle::*step)()) {
      (otherCycle.*step)();
      Settle(other, worker);
    };
    other.content = u"Noël";
    run(&ConversionCycle::tick);
    run(&ConversionCycle::command);
    ASSERT_EQ(otherForm.Tag, u"Noël");
    c.change(other);
    run(&ConversionCycle::tick);
    EXPECT_EQ(otherForm.Tag, c.endsIt ? u"" : u"Noël");
    EXPECT_EQ(otherForm.caption, c.endsIt ? u"&Kill" : u"Un&Kill");
    run(&ConversionCycle::command);
    EXPECT_EQ(other.content, c.afterCommand);
    EXPECT_EQ(otherForm.boxes, c.refused ? std::vector<ShownBox>{kRefusal} : std::vector<ShownBox>{});
  }
}

TEST_F(ConversionCycleTest, KillConvertsWhatTheUserTypedIntoText1) {
  copy(u"copié");
  tick();
  form.Text1 = u"tapé";
  command();
  expectState(u"tape", u"tape", u"tapé", u"Un&Kill");
}

TEST_F(ConversionCycleTest, ConvertsTextsOfAnyLength) {
  const std::u16string longText(100000, u'é');
  copy(u"@]}" + longText);
  tick();
  EXPECT_EQ(clipboard.content, std::u16string(100000, u'e'));
  EXPECT_EQ(form.Tag, longText);
}

TEST_F(ConversionCycleTest, LeavesASecretAlone) {
  copy(u"mot affiché");
  tick();
  copy(u"@]}motdepassé");
  clipboard.secret = true;
  tick();
  expectState(u"@]}motdepassé", u"mot affiché", u"", u"&Kill");
  command();
  EXPECT_EQ(form.boxes, std::vector<ShownBox>{kRefusal});
  expectState(u"@]}motdepassé", u"mot affiché", u"", u"&Kill");
  EXPECT_EQ(clipboard.writes, 0);

  // Not even the saved original goes over it.
  form.Tag = u"Noël";
  command();
  EXPECT_EQ(clipboard.content, u"@]}motdepassé");
  EXPECT_EQ(clipboard.writes, 0);
}

const ShownBox kLocked{u"Presse-papiers verrouillé", MessageIcon::Critical, u"BOUTON CMD1"};
const ShownBox kRefusedWrite{std::u16string(texts::kWriteRefused), MessageIcon::Critical, u"BOUTON CMD1"};

TEST_F(ConversionCycleTest, AFailedKillChangesNothingAndLosesNoText) {
  copy(u"Noël");
  tick();
  clipboard.failWrites = true;
  command();
  EXPECT_EQ(form.boxes, std::vector<ShownBox>{kLocked});
  expectState(u"Noël", u"Noël", u"", u"&Kill");

  // The user copies something else: Kill converts it, and nothing older comes back over it.
  clipboard.failWrites = false;
  copy(u"Bonjour à vous");
  tick();
  command();
  expectState(u"Bonjour a vous", u"Bonjour a vous", u"Bonjour à vous", u"Un&Kill");
}

TEST_F(ConversionCycleTest, AFailedUnkillKeepsTheSavedOriginal) {
  copy(u"@]}Noël");
  tick();
  clipboard.failWrites = true;
  command();
  EXPECT_EQ(form.boxes, std::vector<ShownBox>{kLocked});
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
  clipboard.failWrites = false;
  command();
  expectState(u"Noël", u"Noël", u"", u"&Kill");
}

TEST_F(ConversionCycleTest, AWriteTheSystemDropsIsAFailureShownOnceForEachCopy) {
  clipboard.ignoreWrites = true;
  copy(u"@]}Noël");
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(form.boxes, std::vector<ShownBox>{kRefusedWrite});
  expectState(u"@]}Noël", u"Noël", u"", u"&Kill");

  clipboard.ignoreWrites = false;
  clipboard.changed();  // copied again
  tick();
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
  EXPECT_EQ(form.boxes.size(), 1u);
}

// A clipboard held by another program is tried again every 100 ms, by the cycle itself, with no
// tick; its failure is told once, after 20 tries.
TEST_F(ConversionCycleTest, ABusyClipboardIsTriedAgainBeforeItsFailureIsTold) {
  struct Case {
    bool byKill;
    int busyWrites;
    bool told;
  };
  for (const Case& c : {Case{true, 19, false}, Case{true, 25, true}, Case{false, 19, false}, Case{false, 25, true}}) {
    SCOPED_TRACE(::testing::Message() << (c.byKill ? "Kill" : "prefix") << ", busy " << c.busyWrites << " times");
    FakeForm freshForm;
    FakeScheduler freshScheduler;
    ModalBoxes freshBoxes{freshForm, freshScheduler};
    FakeClipboard busy;
    Clipboard busyCached{busy};
    ConversionCycle freshCycle{busyCached, freshForm, freshBoxes, worker, freshScheduler};
    busy.content = c.byKill ? u"Noël" : u"@]}Noël";
    busy.busyWrites = c.busyWrites;
    freshCycle.tick();
    Settle(busy, worker);
    if (c.byKill) freshCycle.command();
    Settle(busy, worker);
    EXPECT_EQ(freshScheduler.delayMs, ConversionCycle::kBusyRetryMs);
    int retries = 0;
    while (freshScheduler.due() && ++retries < 100) {
      freshScheduler.fire();
      Settle(busy, worker);
    }
    EXPECT_EQ(retries, std::min(c.busyWrites, ConversionCycle::kBusyAttempts - 1));
    EXPECT_EQ(freshForm.boxes.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(freshForm.boxes[0].prompt, u"Le presse-papiers est occupé par un autre programme : Accès refusé.");
      EXPECT_EQ(freshForm.Tag, u"");
    } else {
      EXPECT_EQ(busy.content, u"Noel");
      EXPECT_EQ(freshForm.Tag, u"Noël");
    }
    for (int i = 0; i < 5; ++i) {
      freshCycle.tick();
      Settle(busy, worker);
    }
    EXPECT_EQ(freshForm.boxes.size(), c.told ? 1u : 0u) << "told once, not again";
    EXPECT_FALSE(freshScheduler.due());
  }
}

TEST_F(ConversionCycleTest, AnOwnerSlowToDeliverIsReadAgainThenGivenUp) {
  copy(u"@]}Noël");
  clipboard.busyReads = 5;
  while (clipboard.busyReads > 0) {
    tick();
    EXPECT_TRUE(scheduler.due());
  }
  tick();
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");

  // An owner that takes longer is read at the timer's pace from then on, and never told.
  copy(u"@]}Élève");
  clipboard.busyReads = 1000;
  for (int i = 0; i < ConversionCycle::kBusyAttempts; ++i) tick();
  EXPECT_FALSE(scheduler.due());
  for (int i = 0; i < 100; ++i) {
    tick();
    EXPECT_FALSE(scheduler.due());
  }
  EXPECT_EQ(clipboard.busyReads, 1000 - ConversionCycle::kBusyAttempts - 100);
  clipboard.busyReads = 0;
  tick();
  expectState(u"Eleve", u"Eleve", u"Élève", u"Un&Kill");
  EXPECT_TRUE(form.boxes.empty());
}

TEST_F(ConversionCycleTest, ACopyMadeWhileKillWaitsForTheClipboardCancelsIt) {
  copy(u"@]}Noël");
  tick();
  clipboard.busyWrites = 3;
  command();  // Unkill waits for the clipboard
  EXPECT_TRUE(scheduler.due());
  copy(u"Bonjour");
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(clipboard.content, u"Bonjour");
  EXPECT_TRUE(form.boxes.empty());
}

TEST_F(ConversionCycleTest, AWriteThatCannotBeReadBackKeepsTheOriginalSaved) {
  copy(u"@]}Noël");
  clipboard.failReadsAfterWrite = true;
  tick();
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
  // Unverified, the clipboard may hold another program's copy by now: it is looked at again,
  // and that it cannot be read is told once.
  const ShownBox unreadable{u"Presse-papiers occupé", MessageIcon::Critical, u"BOUTON CMD1"};
  EXPECT_EQ(form.boxes, std::vector<ShownBox>{unreadable});

  // The system drops the restore, and it cannot be read back: the original stays saved.
  clipboard.failReads = false;
  clipboard.ignoreWrites = true;
  command();
  EXPECT_EQ(clipboard.content, u"Noel");
  EXPECT_EQ(form.Tag, u"Noël");
  EXPECT_EQ(form.caption, u"Un&Kill");
  // Not told as refused, and the clipboard, unchanged, is not told again.
  EXPECT_EQ(form.boxes, std::vector<ShownBox>{unreadable});
  clipboard.ignoreWrites = false;
  clipboard.failReads = false;
  clipboard.failReadsAfterWrite = false;
  command();
  expectState(u"Noël", u"Noël", u"", u"&Kill");
}

TEST_F(ConversionCycleTest, AClipboardTheTicksCannotReadIsToldOnceAndKillReadsItAgain) {
  copy(u"Bonjour");
  tick();
  copy(u"Noël");
  clipboard.failReads = true;
  for (int i = 0; i < 5; ++i) tick();
  const ShownBox unreadable{u"Presse-papiers occupé", MessageIcon::Critical, u"BOUTON CMD1"};
  EXPECT_EQ(form.boxes, std::vector<ShownBox>{unreadable});
  // Text1 still shows the older text: Kill reads the clipboard rather than convert that.
  command();
  EXPECT_EQ(form.boxes, (std::vector<ShownBox>{unreadable, unreadable}));
  EXPECT_EQ(clipboard.writes, 0);
  clipboard.failReads = false;
  command();
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
}

TEST_F(ConversionCycleTest, ATextOnItsWayIsFetchedOnceAndReadWhenItComes) {
  // Kill waits for it, and goes on when it comes, with no tick.
  holdFetches = true;
  copy(u"Élève");
  command();
  for (int i = 0; i < 30; ++i) {
    EXPECT_FALSE(scheduler.due());  // the clipboard tells when it comes
    tick();
  }
  EXPECT_EQ(clipboard.writes, 0);
  holdFetches = false;
  settle();
  expectState(u"Eleve", u"Eleve", u"Élève", u"Un&Kill");

  copy(u"@]}Noël");
  holdFetches = true;
  for (int i = 0; i < 100; ++i) tick();
  holdFetches = false;
  settle();
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
  EXPECT_TRUE(form.boxes.empty());
  EXPECT_EQ(clipboard.fetches, 2) << "one fetch for each change, however often it is asked for";
}

TEST_F(ConversionCycleTest, NewCopiesAreConvertedWhileABoxIsOpen) {
  copy(u"@]}");
  form.whileBoxIsOpen = [&] {
    form.whileBoxIsOpen = nullptr;
    copy(u"@]}Noël");
    tick();
    expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
    // A box that comes due meanwhile waits for the open one.
    copy(u"@]}");
    tick();
    EXPECT_EQ(form.boxes.size(), 1u);
  };
  tick();
  EXPECT_EQ(form.boxes, (std::vector<ShownBox>{kRefusal, kRefusal}));
}

// What is written is made on the worker; meanwhile the cycle neither looks nor takes commands
// (the door asks for none while it is busy).
TEST_F(ConversionCycleTest, TheWriteWaitsForTheWorkerWithoutBlockingTheCycle) {
  holdWorker = true;
  copy(u"Noël");
  tick();
  for (const bool byKill : {true, false}) {
    SCOPED_TRACE(byKill ? "Kill" : "Unkill");
    const std::u16string before = *clipboard.content;
    command();
    EXPECT_TRUE(worker.busy());
    EXPECT_TRUE(cycle.busy());
    tick();
    EXPECT_EQ(clipboard.content, before);
    EXPECT_EQ(form.Text1, before);
    worker.finish();
    if (byKill) {
      expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
    } else {
      expectState(u"Noël", u"Noël", u"", u"&Kill");
    }
  }
  EXPECT_EQ(clipboard.writes, 2);
  EXPECT_EQ(clipboard.preparations, 2);
  EXPECT_TRUE(form.boxes.empty());
}

// A copy the user makes while the worker folds an older one is what they want next: it is never
// overwritten, and it is looked at as soon as the worker is done.
TEST_F(ConversionCycleTest, ACopyMadeWhileTheWorkerRunsWins) {
  holdWorker = true;
  for (const std::u16string latest : {u"Bonjour", u"@]}Élève"}) {
    copy(u"@]}Noël");
    tick();
    copy(latest);
    worker.finish();
    settle();
    if (latest == u"Bonjour") {
      expectState(u"Bonjour", u"Bonjour", u"", u"&Kill");
    } else {
      worker.finish();
      expectState(u"Eleve", u"Eleve", u"Élève", u"Un&Kill");
      form.Tag.clear();
      form.caption = u"&Kill";
    }
  }
  EXPECT_TRUE(form.boxes.empty());
}

// However a copy and the cycle's own write cross, the copy is looked at: as the write lands, or
// the moment after the cycle checked what it wrote.
TEST_F(ConversionCycleTest, ACopyCrossingTheWriteIsLookedAtNext) {
  for (const bool duringWrite : {false, true}) {
    SCOPED_TRACE(duringWrite ? "during the write, on a clipboard that tells only its own" : "after the check");
    copy(u"@]}Noël");
    clipboard.tellsOnlyItsOwn = duringWrite;
    (duringWrite ? clipboard.copyDuringWrite : clipboard.copyAfterCheck) = u"@]}Élève";
    tick();
    tick();
    expectState(u"Eleve", u"Eleve", u"Élève", u"Un&Kill");
    EXPECT_TRUE(form.boxes.empty());
  }
}

// The window may close while the worker folds: its end then touches nothing.
TEST_F(ConversionCycleTest, AWorkerDoneAfterTheCycleIsGoneDoesNothing) {
  holdWorker = true;
  copy(u"@]}Noël");
  {
    ConversionCycle closing{cached, form, boxes, worker, scheduler};
    closing.tick();
    clipboard.deliverFetch();
  }
  worker.finish();
  EXPECT_EQ(clipboard.content, u"@]}Noël");
  EXPECT_EQ(clipboard.writes, 0);
}

// A busy clipboard is tried again with what the worker made: the text is not made again.
TEST_F(ConversionCycleTest, AWriteTriedAgainUsesWhatTheWorkerPrepared) {
  copy(u"@]}Noël");
  clipboard.busyWrites = 5;
  for (int ticks = 0; ticks < 10; ++ticks) tick();
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
  EXPECT_EQ(clipboard.preparations, 1);
}

TEST_F(ConversionCycleTest, ANoticeOfItsOwnWriteDoesNotRunTheCycleAgain) {
  // Some platforms report a change of the clipboard while the write is still under way.
  struct ReportingClipboard : FakeClipboard {
    ConversionCycle* cycle = nullptr;
    bool writing = false;
    int readsWhileWriting = 0;
    void fetch(std::function<void(Fetched)> done) override {
      readsWhileWriting += writing;
      FakeClipboard::fetch(std::move(done));
    }
    void write(std::u16string_view text, PreparedText& prepared, const std::vector<FormatBytes>& beside) override {
      writing = true;
      FakeClipboard::write(text, prepared, beside);
      cycle->tick();
      writing = false;
    }
  } reporting;
  Clipboard reportingCached{reporting};
  ConversionCycle reportingCycle{reportingCached, form, boxes, worker, scheduler};
  reporting.cycle = &reportingCycle;
  reporting.content = u"@]}Noël";
  reportingCycle.tick();
  Settle(reporting, worker);
  EXPECT_EQ(reporting.readsWhileWriting, 0);
  EXPECT_EQ(reporting.content, u"Noel");
  EXPECT_EQ(form.Tag, u"Noël");
  EXPECT_EQ(form.Text1, u"Noel");
}

// What a browser or a word processor offers beside the text comes back with Unkill, byte for
// byte; the converted clipboard holds the plain text only.
TEST_F(ConversionCycleTest, UnkillPutsBackEveryFormatTheCopyHad) {
  const std::map<std::string, std::string> rich = {{"text/html", "<b>Noël</b>"}, {"image/png", "\x89PNG\r\n\x1a"}};
  copy(u"Noël");
  clipboard.formats = rich;
  tick();
  command();
  expectState(u"Noel", u"Noel", u"Noël", u"Un&Kill");
  EXPECT_TRUE(clipboard.formats.empty());
  EXPECT_EQ(clipboard.keptMostBytes, std::size_t{64} << 20);
  command();
  expectState(u"Noël", u"Noël", u"", u"&Kill");
  EXPECT_EQ(clipboard.formats, rich);

  // Kept once: the next conversion of a plain copy has nothing beside it to give back.
  copy(u"Élève");
  tick();
  command();
  command();
  expectState(u"Élève", u"Élève", u"", u"&Kill");
  EXPECT_TRUE(clipboard.formats.empty());
  EXPECT_TRUE(form.boxes.empty());
}

TEST_F(ConversionCycleTest, ATypedOrPrefixedTextKeepsNoFormats) {
  for (const bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "typed" : "prefixed");
    copy(typed ? u"copié" : u"@]}copié");
    clipboard.formats = {{"text/html", "<i>copié</i>"}};
    tick();
    if (typed) {
      form.Text1 = u"tapé";
      command();
    }
    EXPECT_EQ(form.caption, u"Un&Kill");
    command();
    EXPECT_EQ(clipboard.content, typed ? u"tapé" : u"copié");
    EXPECT_TRUE(clipboard.formats.empty()) << "formats that were not the restored text's";
  }
}

TEST_F(ConversionCycleTest, FormatsThatCouldNotBeKeptAreToldOnceAndTheTextComesBack) {
  copy(u"Noël");
  clipboard.formats = {{"text/html", std::string(10, 'x')}};
  clipboard.loseFormats = true;
  tick();
  command();
  EXPECT_TRUE(form.boxes.empty()) << "the conversion itself is not held up";
  clipboard.failWrites = true;
  command();  // Unkill fails: the formats' fate is told once the original is back
  EXPECT_EQ(form.boxes.size(), 1u);
  clipboard.failWrites = false;
  command();
  expectState(u"Noël", u"Noël", u"", u"&Kill");
  ASSERT_EQ(form.boxes.size(), 2u);
  EXPECT_EQ(form.boxes[1], (ShownBox{std::u16string(texts::kFormattingLost), MessageIcon::Information, u"Zumaro"}));
  command();
  command();
  EXPECT_EQ(form.boxes.size(), 2u) << "told once";
}

TEST_F(ConversionCycleTest, ACopyMadeWhileTheFormatsAreReadWins) {
  copy(u"Noël");
  clipboard.formats = {{"text/html", "<b>Noël</b>"}};
  tick();
  holdFetches = true;
  command();
  EXPECT_EQ(clipboard.writes, 0) << "the write waits for the formats";
  copy(u"Bonjour");
  clipboard.formats.clear();
  holdFetches = false;
  settle();
  tick();
  expectState(u"Bonjour", u"Bonjour", u"", u"&Kill");
  EXPECT_EQ(clipboard.writes, 0);
}

}  // namespace
}  // namespace zumaro
