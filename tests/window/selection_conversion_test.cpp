#include "window/selection_conversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "utf8.h"
#include "window/desk.h"
#include "window/form1_events.h"
#include "window/texts.h"

namespace zumaro {
namespace {

using testing::FakeClipboard;
using testing::FakeFocusedProgram;
using testing::FakeScheduler;

using Formats = std::map<std::string, std::string>;

class SelectionConversionTest : public testing::Desk<> {
 protected:
  SelectionConversionTest() { events.convertSelectionWith(program, selectionScheduler); }

  // Another program's copy, of any formats; a copy of the same text again is a change too.
  void copy(std::optional<std::u16string> text, Formats formats = {}) {
    clipboard.content = std::move(text);
    clipboard.formats = std::move(formats);
    clipboard.changed();
  }
  void select(std::u16string document, std::u16string selected) {
    program.document = std::move(document);
    program.selected = std::move(selected);
  }
  // The event loop, and the time passing (the desk's settle() lets none pass), until the
  // conversion is over: fetches come, the worker
  // ends, the program reads what it is offered when `programReads`, the conversion's waits run
  // out; `duringRun` runs once a round, as the cycle's timer would.
  void settle(const std::function<void()>& duringRun = nullptr) {
    for (int rounds = 0; clipboard.fetching() || worker.busy() || selectionScheduler.due(); ++rounds) {
      ASSERT_LT(rounds, 1000) << "the conversion goes on by itself";
      clipboard.deliverFetch();
      worker.finish();
      if (duringRun) duringRun();
      if (programReads && program.waitingForRead()) {
        program.readOffer();
      } else if (!clipboard.fetching() && !worker.busy()) {
        selectionScheduler.fire();
      }
    }
    clipboard.deliverFetch();
    worker.finish();
  }
  void tick() {
    events.timer();
    clipboard.deliverFetch();
    worker.finish();
  }
  void killSelection() {
    ask();
    settle();
  }
  // The request alone, with no time passing.
  void ask() { events.door().request(Request(RequestKind::KillSelection)); }

  FakeScheduler selectionScheduler;
  FakeFocusedProgram program{clipboard};
  bool programReads = true;
  Form1Events events{clipboard, form, frame, store, worker, scheduler};
};

// The selection is folded in place, the rest of the document untouched, and the clipboard holds
// afterwards exactly what it held before, whatever that was and wherever the text came from.
TEST_F(SelectionConversionTest, ReplacesTheSelectionAndGivesTheClipboardBackAsItWas) {
  struct Case {
    const char* name;
    std::optional<std::u16string> before;
    Formats beside;
    bool ownsPrimary;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"a text, copied with the key", u"déjà copié", {}, false, {"copy", "paste"}},
      {"a text, from the program's own PRIMARY", u"déjà copié", {}, true, {"paste"}},
      {"a rich text, with its HTML and picture",
       u"gras",
       {{"text/html", "<b>gras</b><img src=x>"}, {"image/png", "\x89PNG\r\n"}},
       false,
       {"copy", "paste"}},
      {"a picture alone", std::nullopt, {{"image/png", "\x89PNG\r\n"}}, false, {"copy", "paste"}},
      {"nothing at all", std::nullopt, {}, false, {"copy", "paste"}},
      {"a text not in UTF-8",
       u"\xDC80"
       u"caf\xDCE9",
       {},
       false,
       {"copy", "paste"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy(c.before, c.beside);
    tick();
    program.keys.clear();
    program.ownsPrimary = c.ownsPrimary;
    select(u"Bonjour, le café est prêt à Noël. Fin", u"café est prêt à Noël");

    killSelection();

    EXPECT_EQ(program.document, u"Bonjour, le cafe est pret a Noel. Fin");
    EXPECT_EQ(program.offered, u"cafe est pret a Noel");
    EXPECT_EQ(program.keys, c.keys);
    EXPECT_EQ(clipboard.content, c.before);
    EXPECT_EQ(clipboard.formats, c.beside);
    EXPECT_EQ(program.told, std::vector<std::u16string>{});
    EXPECT_TRUE(form.boxes.empty());
  }
}

// With Options > Texte ASCII checked, the selection becomes mail-safe too.
TEST_F(SelectionConversionTest, FollowsTheMailSafeOption) {
  copy(u"avant");
  tick();
  events.mnuASCII_Click();
  select(u"Objet : l’été «\u00A0chaud\u00A0», Œuvre", u"l’été «\u00A0chaud\u00A0», Œuvre");
  killSelection();
  EXPECT_EQ(program.document, u"Objet : l'ete \"chaud\", OEuvre");
  EXPECT_EQ(clipboard.content, u"avant");
}

// A clipboard another program holds for a moment when it is given back is tried again; one that
// stays held, or refuses, is told.
TEST_F(SelectionConversionTest, AClipboardBusyWhenGivenBackIsTriedAgain) {
  struct Case {
    const char* name;
    int busyWrites;
    bool failWrites;
    std::optional<std::u16string> content;
    std::size_t told;
  };
  const Case cases[] = {
      {"busy a moment", 2, false, u"avant", 0},
      {"busy for good", 1000, false, u"ete", 1},
      {"refused", 0, true, u"ete", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy(u"avant");
    tick();
    program = FakeFocusedProgram(clipboard);
    select(u"Un été", u"été");
    program.readHook = [&] {
      clipboard.busyWrites = c.busyWrites;
      clipboard.failWrites = c.failWrites;
    };

    killSelection();

    EXPECT_EQ(program.document, u"Un ete");
    EXPECT_EQ(clipboard.content, c.content);
    EXPECT_EQ(program.told.size(), c.told);
    clipboard.busyWrites = 0;
    clipboard.failWrites = false;
  }
}

// A program that never reads what it is offered does not keep the user's clipboard away.
TEST_F(SelectionConversionTest, GivesTheClipboardBackWhenTheProgramNeverReads) {
  copy(u"à garder", {{"text/html", "<i>à garder</i>"}});
  tick();
  programReads = false;
  select(u"Un été", u"été");

  killSelection();

  EXPECT_EQ(program.keys, (std::vector<std::string>{"copy", "paste"}));
  EXPECT_FALSE(program.waitingForRead());
  EXPECT_EQ(clipboard.content, u"à garder");
  EXPECT_EQ(clipboard.formats, (Formats{{"text/html", "<i>à garder</i>"}}));
}

// Nothing to paste: no paste key, the clipboard as it was, the user told without a box.
TEST_F(SelectionConversionTest, NothingSelectedPastesNothingAndTellsWithoutABox) {
  struct Case {
    const char* name;
    std::function<void(FakeFocusedProgram&)> arrange;
    // The copy key changed it, and it is written back; else it is not written at all.
    int writes;
  };
  const Case cases[] = {
      {"nothing selected", [](FakeFocusedProgram&) {}, 0},
      {"the program copies nothing",
       [](FakeFocusedProgram& p) {
         p.selected = u"été";
         p.copyCopiesNothing = true;
       },
       0},
      {"a picture selected", [](FakeFocusedProgram& p) { p.selectedPicture = true; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy(u"avant", {{"text/html", "<p>avant</p>"}});
    tick();
    program = FakeFocusedProgram(clipboard);
    program.document = u"Un été";
    c.arrange(program);
    const int writes = clipboard.writes;

    killSelection();

    EXPECT_EQ(clipboard.writes, writes + c.writes);
    EXPECT_EQ(program.keys, std::vector<std::string>{"copy"});
    EXPECT_EQ(program.document, u"Un été");
    EXPECT_EQ(clipboard.content, u"avant");
    EXPECT_EQ(clipboard.formats, (Formats{{"text/html", "<p>avant</p>"}}));
    EXPECT_EQ(program.told, std::vector<std::u16string>{std::u16string(texts::kNothingSelected)});
    EXPECT_TRUE(form.boxes.empty());
  }
}

// A password manager's secret is never read nor kept, so it cannot be given back: the clipboard
// is left empty rather than holding the converted text.
TEST_F(SelectionConversionTest, ASecretIsNeitherReadNorGivenBack) {
  copy(u"mot de passe");
  clipboard.secret = true;
  tick();
  select(u"Un été", u"été");

  killSelection();

  EXPECT_EQ(program.document, u"Un ete");
  EXPECT_EQ(clipboard.keeps, 0);
  EXPECT_EQ(clipboard.content, std::nullopt);
  EXPECT_TRUE(clipboard.formats.empty());
}

// The copy key and the paste key would reach the program as Super+Ctrl+Insert while the
// shortcut's keys are still down: they are waited for, and released by the conversion when the
// user holds them too long. No key is left pressed.
TEST_F(SelectionConversionTest, WaitsForTheShortcutsKeysAndReleasesThemWhenHeldTooLong) {
  struct Case {
    const char* name;
    int heldForPolls;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"let go soon", 5, {"copy", "paste"}},
      {"held on", 100000, {"release", "copy", "paste"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program = FakeFocusedProgram(clipboard);
    select(u"Un été", u"été");
    program.keysHeldFor = c.heldForPolls;

    killSelection();

    EXPECT_EQ(program.keys, c.keys);
    EXPECT_EQ(program.document, u"Un ete");
  }
}

// The cycle takes neither the copy, nor the converted text, nor the clipboard given back for the
// user's copies: Text1 does not flicker, a restored prefixed text is not converted, and a pending
// conversion can still be undone.
TEST_F(SelectionConversionTest, TheCycleStandsAside) {
  copy(u"Ça déjà");
  tick();
  events.door().request(Request(RequestKind::Kill));
  tick();
  ASSERT_EQ(form.Tag, u"Ça déjà");
  ASSERT_EQ(clipboard.content, u"Ca deja");
  const int text1Writes = form.text1Writes;
  select(u"Un été", u"été");

  events.door().request(Request(RequestKind::KillSelection));
  settle([&] { events.timer(); });
  tick();

  EXPECT_EQ(program.document, u"Un ete");
  EXPECT_EQ(form.text1Writes, text1Writes);
  EXPECT_EQ(form.Tag, u"Ça déjà");
  EXPECT_EQ(form.caption, texts::kCaptionUnkill);
  events.door().request(Request(RequestKind::Kill));
  tick();
  EXPECT_EQ(clipboard.content, u"Ça déjà");
}

// A prefixed copy the cycle had not looked at yet when the key came is put back as it was, and is
// then the cycle's to convert, as it would have been.
TEST_F(SelectionConversionTest, ACopyTheCycleHadNotSeenIsLookedAtAfterwards) {
  copy(u"@]}Voilà");
  select(u"Un été", u"été");

  killSelection();
  EXPECT_EQ(clipboard.content, u"@]}Voilà");
  tick();

  EXPECT_EQ(clipboard.content, u"Voila");
  EXPECT_EQ(form.Tag, u"Voilà");
}

// A selection that starts with the automation prefix is folded as it stands; the copy of it is not
// the cycle's to convert.
TEST_F(SelectionConversionTest, APrefixedSelectionIsNoCommandOfTheCycles) {
  copy(u"avant");
  tick();
  select(u"@]}Un été", u"@]}Un été");

  events.door().request(Request(RequestKind::KillSelection));
  settle([&] { events.timer(); });
  tick();

  EXPECT_EQ(program.document, u"@]}Un ete");
  EXPECT_EQ(clipboard.content, u"avant");
  EXPECT_EQ(form.Tag, u"");
  EXPECT_EQ(form.caption, texts::kCaptionKill);
  EXPECT_EQ(form.Text1, u"avant");
}

// What the user typed into Text1 to convert it with Kill is not written over by the clipboard
// given back, which the cycle had seen already.
TEST_F(SelectionConversionTest, WhatTheUserTypedIntoText1Stays) {
  copy(u"avant");
  tick();
  form.Text1 = u"tapé à la main";
  select(u"Un été", u"été");

  killSelection();
  tick();

  EXPECT_EQ(program.document, u"Un ete");
  EXPECT_EQ(form.Text1, u"tapé à la main");
}

// Failures leave the user's clipboard as it was, and are told without a box.
TEST_F(SelectionConversionTest, FailuresLeaveTheClipboardAsItWas) {
  struct Case {
    const char* name;
    std::function<void(FakeClipboard&, FakeFocusedProgram&)> arrange;
    std::u16string toldStart;
    std::vector<std::string> keys;
    std::u16string document;
  };
  const Case cases[] = {
      {"the formats cannot be kept",
       [](FakeClipboard& clipboard, FakeFocusedProgram&) { clipboard.loseFormats = true; },
       std::u16string(texts::kClipboardNotKept),
       {},
       u"Un été"},
      {"the clipboard cannot be read",
       [](FakeClipboard& clipboard, FakeFocusedProgram&) { clipboard.failReads = true; },
       std::u16string(texts::kClipboardNotKept),
       {},
       u"Un été"},
      {"the clipboard stays busy",
       [](FakeClipboard& clipboard, FakeFocusedProgram&) { clipboard.busyReads = 1000; },
       std::u16string(texts::kClipboardNotKept),
       {},
       u"Un été"},
      {"the text cannot be offered",
       [](FakeClipboard&, FakeFocusedProgram& program) { program.failOffer = true; },
       u"Le serveur X refuse la sélection.",
       {"copy"},
       u"Un été"},
      {"the copy key cannot reach the program",
       [](FakeClipboard&, FakeFocusedProgram& program) { program.keyRefused = "copy"; },
       u"Le programme refuse les touches.",
       {},
       u"Un été"},
      {"the paste key cannot reach the program",
       [](FakeClipboard&, FakeFocusedProgram& program) { program.keyRefused = "paste"; },
       u"Le programme refuse les touches.",
       {"copy"},
       u"Un été"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy(u"avant", {{"text/html", "<p>avant</p>"}});
    tick();
    clipboard.loseFormats = clipboard.failReads = false;
    clipboard.busyReads = 0;
    program = FakeFocusedProgram(clipboard);
    select(u"Un été", u"été");
    c.arrange(clipboard, program);
    const int writes = clipboard.writes;

    killSelection();

    // Nothing was pasted before the failure: the clipboard was not touched.
    if (c.keys.empty()) {
      EXPECT_EQ(clipboard.writes, writes);
    }
    EXPECT_EQ(program.keys, c.keys);
    EXPECT_EQ(program.document, c.document);
    clipboard.failReads = false;
    EXPECT_EQ(clipboard.content, u"avant");
    EXPECT_EQ(clipboard.formats, (Formats{{"text/html", "<p>avant</p>"}}));
    ASSERT_EQ(program.told.size(), 1u);
    EXPECT_TRUE(program.told[0].starts_with(c.toldStart)) << testing::ToUtf8(program.told[0]);
    EXPECT_TRUE(form.boxes.empty());
  }
}

// One request at a time, through the one door: a selection conversion is ignored as Kill is, and
// Kill is ignored while one runs.
TEST_F(SelectionConversionTest, TheDoorTakesOneJobAtATime) {
  select(u"Un été", u"été");
  programReads = false;
  events.door().request(Request(RequestKind::KillSelection));
  clipboard.deliverFetch();
  ASSERT_EQ(program.keys, std::vector<std::string>{"copy"});

  events.door().request(Request(RequestKind::KillSelection));
  events.door().request(Request(RequestKind::Kill));
  settle();

  EXPECT_EQ(program.keys, (std::vector<std::string>{"copy", "paste"}));
  EXPECT_EQ(form.Tag, u"");
  EXPECT_EQ(clipboard.content, std::nullopt);
}

// Where the keys the user still holds cannot be seen, the copy key read with them copies nothing:
// it is sent again until the clipboard changes, within the wait for the copy. Elsewhere a program
// slow to copy gets it once.
TEST_F(SelectionConversionTest, ACopyKeyReadWithKeysStillHeldIsSentAgain) {
  struct Case {
    const char* name;
    bool unseen;
    int heldWith;
    std::vector<std::string> keys;
    std::u16string document;
  };
  const Case cases[] = {
      {"held keys unseen, let go", true, 2, {"copy", "copy", "copy", "paste"}, u"Un ete chaud"},
      {"held keys unseen, never let go", true, 100, {"copy", "copy", "copy", "copy", "copy"}, u"Un été chaud"},
      {"held keys seen", false, 0, {"copy", "paste"}, u"Un ete chaud"},
      {"a copy key that copies nothing, where held keys are seen", false, 2, {"copy"}, u"Un été chaud"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy(u"gardé");
    tick();
    program = FakeFocusedProgram(clipboard);
    select(u"Un été chaud", u"été");
    program.keysHeldUnseen = c.unseen;
    program.copyKeysHeldWith = c.heldWith;

    killSelection();

    EXPECT_EQ(program.keys, c.keys);
    EXPECT_EQ(program.document, c.document);
    EXPECT_EQ(clipboard.content, u"gardé");
  }
}

// Where the desktop asks the user before lending its keyboard (GNOME), nothing is sent, kept or
// stood aside from until the user agrees; the user's copies meanwhile are the cycle's as ever. A
// refusal is told without a box, and the next request asks again.
TEST_F(SelectionConversionTest, WaitsForTheUsersLeaveToSendKeys) {
  program.asksForKeys = true;
  copy(u"gardé");
  tick();
  select(u"Un été chaud", u"été");

  ask();
  ASSERT_TRUE(program.askingForKeys());
  EXPECT_TRUE(program.keys.empty());
  copy(u"@]}copié pendant la question");
  tick();
  EXPECT_EQ(clipboard.content, u"copie pendant la question");
  ask();
  EXPECT_TRUE(program.keys.empty());

  program.answerKeys(u"Le bureau n'a pas prêté son clavier.");
  settle();
  EXPECT_TRUE(program.keys.empty());
  EXPECT_EQ(program.document, u"Un été chaud");
  EXPECT_EQ(clipboard.content, u"copie pendant la question");
  EXPECT_EQ(program.told, std::vector<std::u16string>{u"Le bureau n'a pas prêté son clavier."});
  EXPECT_TRUE(form.boxes.empty());

  ask();
  ASSERT_TRUE(program.askingForKeys());
  program.answerKeys(std::nullopt);
  settle();
  EXPECT_EQ(program.keys, (std::vector<std::string>{"copy", "paste"}));
  EXPECT_EQ(program.document, u"Un ete chaud");
  EXPECT_EQ(clipboard.content, u"copie pendant la question");
}

// A question left unanswered ends the conversion after a while, told, so that Kill is served again.
TEST_F(SelectionConversionTest, AQuestionLeftUnansweredEndsIt) {
  program.asksForKeys = true;
  copy(u"@]}gardé");
  tick();
  select(u"Un été chaud", u"été");

  ask();
  ASSERT_TRUE(program.askingForKeys());
  events.door().request(Request(RequestKind::Kill));
  EXPECT_EQ(clipboard.content, u"garde");
  ASSERT_EQ(selectionScheduler.delayMs, SelectionConversion::kMostPrepareWaitMs);

  selectionScheduler.fire();
  ASSERT_EQ(program.told.size(), 1u);
  EXPECT_NE(program.told[0].find(texts::kKeyboardNotAnswered), std::u16string::npos);
  program.answerKeys(std::nullopt);
  settle();
  EXPECT_TRUE(program.keys.empty());
  events.door().request(Request(RequestKind::Kill));
  settle();
  EXPECT_EQ(clipboard.content, u"gardé");
}

// While one of the tool's boxes is open, the box has the focus: nothing is copied or pasted there.
TEST_F(SelectionConversionTest, IsIgnoredWhileABoxIsOpen) {
  select(u"Un été", u"été");
  form.whileBoxIsOpen = [&] { events.door().request(Request(RequestKind::KillSelection)); };

  events.mnuABOUT_Click();
  settle();

  EXPECT_TRUE(program.keys.empty());
  EXPECT_EQ(program.document, u"Un été");
}

class SelectionConversionDoorTest : public testing::Desk<> {
 protected:
  Form1Events events{clipboard, form, frame, store, worker, scheduler};
};

TEST_F(SelectionConversionDoorTest, WithoutOneTheUserIsToldOnceThatItIsNotOffered) {
  events.load();

  events.door().request(Request(RequestKind::KillSelection));
  events.door().request(Request(RequestKind::KillSelection));
  scheduler.runPosted();

  ASSERT_EQ(form.boxes.size(), 1u);
  EXPECT_EQ(form.boxes[0].prompt, texts::kSelectionNotOffered);
}

}  // namespace
}  // namespace zumaro
