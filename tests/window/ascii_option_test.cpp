#include "window/ascii_option.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "window/desk.h"
#include "window/form1_events.h"
#include "window/request_words.h"
#include "window/texts.h"

namespace zumaro {
namespace {

using testing::FakeForm;

constexpr std::u16string_view kCopied = u"@]}l’été «\u00A0chaud\u202F», Œuvre";
constexpr std::u16string_view kFoldedByTheTable = u"l’ete «\u00A0chaud\u202F», Œuvre";
constexpr std::u16string_view kMailSafe = u"l'ete \"chaud\", OEuvre";

class AsciiOptionTest : public testing::Desk<> {
 protected:
  // A start of Zumaro with these settings and a prefixed copy waiting on the clipboard.
  void start(const std::optional<std::string>& setting) {
    store.values.clear();
    if (setting) store.values[kAsciiSetting] = *setting;
    form = FakeForm();
    copy(std::u16string(kCopied));
    events = std::make_unique<Form1Events>(clipboard, form, frame, store, worker, scheduler);
    events->load();
    settle();
    scheduler.runPosted();
  }
  void kill() {
    events->mnuZUMARO_Click();
    settle();
  }

  // Made anew at each start.
  std::unique_ptr<Form1Events> events;
};

// Only "1" turns it on. A value that is neither "1" nor "0" is told once, at start, and the
// texts are converted as without the option; it is left in the settings as the user wrote it.
TEST_F(AsciiOptionTest, TheSettingDecidesHowTheFirstCopyIsConverted) {
  struct Case {
    std::optional<std::string> setting;
    bool on;
    bool told;
  };
  for (const Case& c :
       {Case{std::nullopt, false, false}, Case{"0", false, false}, Case{"1", true, false}, Case{"oui", false, true},
        Case{"", false, true}, Case{"1 ", false, true}, Case{"Élevé", false, true}}) {
    SCOPED_TRACE(c.setting.value_or("(absent)"));
    start(c.setting);
    EXPECT_EQ(clipboard.content, c.on ? kMailSafe : kFoldedByTheTable);
    EXPECT_EQ(form.asciiChecked, c.on);
    if (c.told) {
      ASSERT_EQ(form.boxes.size(), 1u);
      std::u16string expected(texts::kAsciiSettingStart);
      expected += c.setting == "Élevé" ? u"Élevé" : std::u16string(c.setting->begin(), c.setting->end());
      expected += texts::kAsciiSettingUnknown;
      EXPECT_EQ(form.boxes[0].prompt, expected);
    } else {
      EXPECT_TRUE(form.boxes.empty());
    }
    EXPECT_TRUE(store.writtenKeys.empty()) << "a start changes no setting";
    events->timer();
    settle();
    scheduler.runPosted();
    EXPECT_EQ(form.boxes.size(), c.told ? 1u : 0u) << "told more than once";
  }
}

// The item turns the option on and off, the check mark and the setting follow at once, and
// Unkill gives back the very original whichever way it was converted.
TEST_F(AsciiOptionTest, TheMenuItemTurnsItOnAndOffAndTheSettingFollows) {
  start(std::nullopt);
  kill();  // the prefixed copy's Unkill
  for (const bool on : {true, false, true}) {
    SCOPED_TRACE(on ? "turned on" : "turned off");
    events->mnuASCII_Click();
    EXPECT_EQ(form.asciiChecked, on);
    EXPECT_EQ(store.values[kAsciiSetting], on ? "1" : "0");
    copy(std::u16string(kCopied.substr(3)));
    events->timer();
    settle();
    kill();
    EXPECT_EQ(clipboard.content, on ? kMailSafe : kFoldedByTheTable);
    kill();
    EXPECT_EQ(clipboard.content, kCopied.substr(3));
  }
  EXPECT_TRUE(form.boxes.empty());
}

// A later start's `--ascii on|off`, even while a box is open; a conversion already under way
// keeps the folding it began with.
TEST_F(AsciiOptionTest, ALaterStartsRequestIsFollowedAtOnce) {
  start(std::nullopt);
  kill();
  int boxesOpened = 0;
  form.whileBoxIsOpen = [&] {
    ++boxesOpened;
    events->door().request(*ReadRequestWords("ascii on"));
  };
  events->mnuMANUEL_Click();
  EXPECT_EQ(boxesOpened, 1);
  EXPECT_TRUE(form.asciiChecked);
  EXPECT_EQ(store.values[kAsciiSetting], "1");

  copy(u"«\u00A0Noël\u00A0»");
  events->timer();
  settle();
  events->mnuZUMARO_Click();
  ASSERT_TRUE(worker.busy());
  events->door().request(*ReadRequestWords("ascii off"));
  settle();
  EXPECT_EQ(clipboard.content, u"\"Noel\"");
  EXPECT_FALSE(form.asciiChecked);
  EXPECT_EQ(store.values[kAsciiSetting], "0");
}

// The option holds until Zumaro closes, and the user knows it will not be there next time.
TEST_F(AsciiOptionTest, AStoreThatRefusesTheSettingIsToldAndTheOptionHolds) {
  start(std::nullopt);
  kill();
  store.failFlush = true;
  events->mnuASCII_Click();
  scheduler.runPosted();
  ASSERT_EQ(form.boxes.size(), 1u);
  EXPECT_EQ(form.boxes[0].prompt, std::u16string(texts::kCannotSaveAscii) + u"accès refusé");
  EXPECT_TRUE(form.asciiChecked);
  copy(u"Œuvre");
  events->timer();
  settle();
  kill();
  EXPECT_EQ(clipboard.content, u"OEuvre");
}

}  // namespace
}  // namespace zumaro
