#include "window/request_door.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "window/desk.h"
#include "window/form1_events.h"
#include "window/request_words.h"
#include "window/texts.h"

namespace zumaro {
namespace {

using testing::FakeClipboard;

// A clipboard whose writes let the event loop deliver what other programs send meanwhile, as
// Windows does while its clipboard calls wait.
class ClipboardAnsweringWhileItWrites : public FakeClipboard {
 public:
  std::function<void()> duringWrite;

  void write(std::u16string_view text, PreparedText& prepared, const std::vector<FormatBytes>& beside) override {
    FakeClipboard::write(text, prepared, beside);
    if (const std::function<void()> during = std::exchange(duringWrite, nullptr)) during();
  }
};

class RequestDoorTest : public testing::Desk<ClipboardAnsweringWhileItWrites> {
 protected:
  void tick() {
    events.timer();
    settle();
  }
  void ask(RequestKind kind) {
    events.door().request(Request(kind));
    settle();
  }
  void expectState(std::u16string_view onClipboard, std::u16string_view saved) {
    EXPECT_EQ(clipboard.content, std::u16string(onClipboard));
    EXPECT_EQ(form.Tag, saved);
  }

  Form1Events events{clipboard, form, frame, store, worker, scheduler};
};

// Alt+K cannot reach the window while one of its boxes is open: a Kill from anywhere else waits
// for nothing and does nothing then, whoever opened the box. The window still comes forward.
TEST_F(RequestDoorTest, KillIsIgnoredWhileABoxIsOpenWhoeverOpenedItAndShowIsServed) {
  struct Case {
    const char* name;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"the cycle's refusal",
       [&] {
         copy(u"@]}");
         tick();
       }},
      {"the failure of a Kill",
       [&] {
         copy(u"Échec");
         tick();
         clipboard.failWrites = true;
         ask(RequestKind::Kill);
       }},
      {"the manual", [&] { events.mnuMANUEL_Click(); }},
      {"the about box", [&] { events.mnuABOUT_Click(); }},
      {"a told shortcut problem",
       [&] {
         events.door().tell(u"Le raccourci clavier « Meta+Shift+K » est déjà pris");
         scheduler.runPosted();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.boxes.clear();
    form.Tag.clear();
    int boxesOpened = 0;
    form.whileBoxIsOpen = [&] {
      ++boxesOpened;
      clipboard.failWrites = false;
      copy(u"Noël pendant la boîte");
      tick();
      const int forward = frame.broughtForward;
      ask(RequestKind::Kill);
      expectState(u"Noël pendant la boîte", u"");
      EXPECT_FALSE(worker.busy());
      ask(RequestKind::Show);
      EXPECT_EQ(frame.broughtForward, forward + 1);
    };
    c.open();
    form.whileBoxIsOpen = nullptr;
    EXPECT_EQ(boxesOpened, 1);
    ask(RequestKind::Kill);
    expectState(u"Noel pendant la boite", u"Noël pendant la boîte");
    ask(RequestKind::Kill);
  }
}

// Meanwhile the first goes on undisturbed, and nothing more is tried after it, whether it
// succeeds or fails.
TEST_F(RequestDoorTest, KillIsIgnoredWhileAConversionRunsAndShowIsServed) {
  holdWorker = true;
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the first fails" : "the first succeeds");
    form.boxes.clear();
    copy(fails ? u"Élève" : u"Noël");
    tick();
    ask(RequestKind::Kill);
    ASSERT_TRUE(worker.busy());
    const int forward = frame.broughtForward;
    ask(RequestKind::Kill);
    ask(RequestKind::Show);
    EXPECT_EQ(frame.broughtForward, forward + 1);
    clipboard.failWrites = fails;
    worker.finish();
    settle();
    tick();
    EXPECT_FALSE(worker.busy()) << "the Kill asked meanwhile ran after all";
    if (fails) {
      expectState(u"Élève", u"");
      EXPECT_EQ(form.boxes.size(), 1u);
    } else {
      expectState(u"Noel", u"Noël");
      EXPECT_TRUE(form.boxes.empty());
    }
    clipboard.failWrites = false;
  }
  EXPECT_EQ(clipboard.writes, 1);
}

// A later start's request may come while the cycle is inside a clipboard call.
TEST_F(RequestDoorTest, KillIsIgnoredWhenItComesFromInsideTheCyclesWrite) {
  copy(u"Noël");
  tick();
  clipboard.duringWrite = [&] { events.door().request(*ReadRequestWords("kill")); };
  ask(RequestKind::Kill);
  settle();
  expectState(u"Noel", u"Noël");
  EXPECT_EQ(clipboard.writes, 1);
}

TEST_F(RequestDoorTest, TheFirstStartsRequestRunsOnceAfterTheLoad) {
  copy(u"Élève");
  events.door().startedWith(Request(RequestKind::Kill));
  settle();
  expectState(u"Élève", u"");
  events.load();
  settle();
  expectState(u"Eleve", u"Élève");
  events.load();
  settle();
  expectState(u"Eleve", u"Élève");

  // Given once the window has loaded, it runs at once; the window shows by starting.
  events.door().startedWith(Request(RequestKind::Kill));
  settle();
  expectState(u"Élève", u"");
  events.door().startedWith(Request(RequestKind::Show));
  EXPECT_EQ(frame.broughtForward, 0);
}

// Whichever entry asks for it, Kill converts the copy made since the last one rather than put the
// older original back.
TEST_F(RequestDoorTest, ACopyMadeAfterKillIsWhatTheNextRequestConvertsFromEveryEntry) {
  struct Entry {
    const char* name;
    std::function<void()> kill;
  };
  const Entry entries[] = {
      {"the menu", [&] { events.mnuZUMARO_Click(); }},
      {"the global shortcut", [&] { events.door().request(Request(RequestKind::Kill)); }},
      {"a later start's kill", [&] { events.door().request(*ReadRequestWords("kill")); }},
  };
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    const auto kill = [&] {
      entry.kill();
      settle();
    };
    copy(u"Premier message à Noël");
    tick();
    kill();
    expectState(u"Premier message a Noel", u"Premier message à Noël");
    copy(u"Second message, déjà écrit");
    kill();
    expectState(u"Second message, deja ecrit", u"Second message, déjà écrit");
    kill();
    expectState(u"Second message, déjà écrit", u"");
  }
  EXPECT_TRUE(form.boxes.empty());
}

// Told before the event loop runs (the shortcut taken at start) or while another box is open,
// a box waits its turn: never on top of another, never lost.
TEST_F(RequestDoorTest, AToldBoxIsShownFromTheEventLoopAfterAnyOpenBox) {
  events.door().tell(u"premier");
  events.door().tell(u"second");
  EXPECT_TRUE(form.boxes.empty()) << "shown before the event loop runs";
  scheduler.runPosted();
  EXPECT_EQ(form.boxes, (std::vector<testing::ShownBox>{{u"premier", MessageIcon::Critical, u"Zumaro"},
                                                        {u"second", MessageIcon::Critical, u"Zumaro"}}));

  form.boxes.clear();
  form.whileBoxIsOpen = [&] {
    form.whileBoxIsOpen = nullptr;
    events.door().tell(u"pendant le manuel");
    scheduler.runPosted();
    EXPECT_EQ(form.boxes.size(), 1u);
  };
  events.mnuMANUEL_Click();
  ASSERT_EQ(form.boxes.size(), 2u);
  EXPECT_EQ(form.boxes[1].prompt, u"pendant le manuel");
}

// Why the program ends is told before it ends: at once, or once the box already open is closed.
TEST_F(RequestDoorTest, WhatEndsTheProgramIsToldFirst) {
  std::vector<std::u16string> seen;
  const auto end = [&] {
    seen.clear();
    for (const testing::ShownBox& box : form.boxes) seen.push_back(box.prompt);
    seen.push_back(u"fin");
  };
  events.door().tellThen(u"Le compositeur est parti", end);
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"Le compositeur est parti", u"fin"}));

  form.boxes.clear();
  seen.clear();
  bool manualOpen = true;
  form.whileBoxIsOpen = [&] {
    if (!std::exchange(manualOpen, false)) return;
    events.door().tellThen(u"Le compositeur est parti", end);
    EXPECT_TRUE(seen.empty()) << "the program ends under the open box";
  };
  events.mnuMANUEL_Click();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1], u"Le compositeur est parti");
  EXPECT_EQ(seen[2], u"fin");
}

}  // namespace
}  // namespace zumaro
