#include "window/win32/win32_clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "win32/other_program.h"
#include "win32/windowless_opener.h"
#include "window/failure.h"
#include "window/texts.h"

namespace zumaro::win32 {
namespace {

using namespace zumaro::win32::testing;

// Every end a fetch was given, shared with it: a fetch may end after the test gave up on it.
struct Ends {
  std::vector<Fetched> fetched;
};

std::function<void(Fetched)> Into(const std::shared_ptr<Ends>& ends) {
  return [ends](Fetched fetched) { ends->fetched.push_back(std::move(fetched)); };
}

Fetched FetchNow(Win32Clipboard& clipboard) {
  const auto ends = std::make_shared<Ends>();
  clipboard.fetch(Into(ends));
  EXPECT_TRUE(Pump([&] { return !ends->fetched.empty(); })) << "the fetch never ended";
  if (ends->fetched.empty()) return Fetched::Failed(u"never fetched");
  return std::move(ends->fetched.front());
}

// Every end a keeping was given, shared with it.
struct KeptEnds {
  std::vector<KeptFormats> kept;
};

std::function<void(KeptFormats)> Into(const std::shared_ptr<KeptEnds>& ends) {
  return [ends](KeptFormats kept) { ends->kept.push_back(std::move(kept)); };
}

const std::vector<std::string> kHtml = {"HTML Format"};
constexpr std::size_t kMostBytes = std::size_t{64} << 20;

KeptFormats KeepNow(Win32Clipboard& clipboard, const std::vector<std::string>& names) {
  const auto ends = std::make_shared<KeptEnds>();
  clipboard.keep(names, kMostBytes, Into(ends));
  EXPECT_TRUE(Pump([&] { return !ends->kept.empty(); })) << "the keeping never ended";
  if (ends->kept.empty()) return KeptFormats{.formats = {}, .lost = true};
  return std::move(ends->kept.front());
}

// The only format kept, as far as `written` goes: Windows may round a block's size up.
std::vector<FormatBytes> AsWritten(KeptFormats kept, const std::string& written) {
  for (FormatBytes& format : kept.formats) {
    if (format.bytes.size() > written.size()) format.bytes.resize(written.size());
  }
  return kept.formats;
}

std::u16string TextOf(const Fetched& fetched) {
  if (!fetched.snapshot) return u"<failed: " + fetched.failure + u">";
  return fetched.snapshot->text;
}

std::vector<std::string> Names(const ClipboardSnapshot& snapshot) {
  std::vector<std::string> names;
  for (const ClipboardFormat& format : snapshot.formats) names.push_back(format.name);
  return names;
}

bool Lists(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void Write(Win32Clipboard& clipboard, std::u16string_view text) {
  const std::unique_ptr<PreparedText> prepared = clipboard.preparer()(text);
  clipboard.write(text, *prepared, {});
}

struct FormatsCase {
  const char* what;
  std::vector<Offer> offers;
  std::vector<std::string> listed;
  std::optional<std::u16string> text;
};

TEST(Win32Clipboard, ListsTheFormatsOfferedBesideTheText) {
  const std::vector<std::string> known = {"CF_UNICODETEXT", "HTML Format", "Rich Text Format", "CF_DIB"};
  const std::string html = "Version:0.9\r\nStartHTML:0\r\n<html><body>\xC3\x89l\xC3\xA8ve</body></html>";
  const std::vector<FormatsCase> cases = {
      {"text alone", {UnicodeText(u"Élève")}, {"CF_UNICODETEXT"}, u"Élève"},
      {"text and HTML",
       {UnicodeText(u"Élève"), Registered(L"HTML Format", html)},
       {"CF_UNICODETEXT", "HTML Format"},
       u"Élève"},
      {"text, HTML, RTF and a picture",
       {UnicodeText(u"Noël"), Registered(L"HTML Format", html), Registered(L"Rich Text Format", "{\\rtf1 No\\'ebl}"),
        Picture()},
       {"CF_UNICODETEXT", "HTML Format", "Rich Text Format", "CF_DIB"},
       u"Noël"},
      {"a picture alone", {Picture()}, {"CF_DIB"}, std::nullopt},
  };
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  for (const FormatsCase& copied : cases) {
    SCOPED_TRACE(copied.what);
    Copy(copied.offers);
    const Fetched fetched = FetchNow(clipboard);
    ASSERT_TRUE(fetched.snapshot.has_value()) << std::string(fetched.failure.begin(), fetched.failure.end());
    const std::vector<std::string> names = Names(*fetched.snapshot);
    for (const std::string& name : known) EXPECT_EQ(Lists(names, name), Lists(copied.listed, name)) << name;
    for (const ClipboardFormat& format : fetched.snapshot->formats) EXPECT_EQ(format.size, std::nullopt);
    EXPECT_EQ(fetched.snapshot->hasText, copied.text.has_value());
    EXPECT_EQ(fetched.snapshot->text, copied.text.value_or(u""));
    EXPECT_FALSE(fetched.snapshot->secret);
  }
}

struct MarkCase {
  const wchar_t* mark;
  DWORD value;
  bool secret;
};

TEST(Win32Clipboard, ASecretMarkGivesASecretWithoutItsText) {
  const std::vector<MarkCase> cases = {
      {L"ExcludeClipboardContentFromMonitorProcessing", 1, true},
      {L"Clipboard Viewer Ignore", 1, true},
      {L"CanIncludeInClipboardHistory", 0, true},
      {L"CanIncludeInClipboardHistory", 1, false},
  };
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  for (const MarkCase& marked : cases) {
    SCOPED_TRACE(std::string(marked.mark, marked.mark + std::wcslen(marked.mark)) + " " + std::to_string(marked.value));
    Copy({UnicodeText(u"motdepassé"), Dword(marked.mark, marked.value)});
    const Fetched fetched = FetchNow(clipboard);
    ASSERT_TRUE(fetched.snapshot.has_value());
    EXPECT_EQ(fetched.snapshot->secret, marked.secret);
    EXPECT_TRUE(fetched.snapshot->hasText);
    EXPECT_EQ(fetched.snapshot->text, marked.secret ? u"" : u"motdepassé");
  }
}

TEST(Win32Clipboard, WritesTextOutsideTheAnsiCodePage) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  for (const std::u16string text : {u"Ελληνικά € Œuvre 日本語", u"a\r\nb\n", u""}) {
    Write(clipboard, text);
    const Fetched fetched = FetchNow(clipboard);
    EXPECT_EQ(TextOf(fetched), text);
    EXPECT_TRUE(fetched.snapshot && fetched.snapshot->hasText);
  }
}

TEST(Win32Clipboard, TellsOfEveryChangeFromTheEventLoopOnly) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  int notices = 0;
  clipboard.watch([&] { ++notices; });

  Write(clipboard, u"Noël");
  EXPECT_EQ(notices, 0) << "told from inside write()";
  EXPECT_TRUE(Pump([&] { return notices > 0; })) << "no notice of its own write";

  notices = 0;
  const std::uint64_t before = clipboard.sequence();
  Copy({UnicodeText(u"copié")});
  EXPECT_NE(clipboard.sequence(), before);
  EXPECT_TRUE(Pump([&] { return notices > 0; })) << "no notice of another program's copy";
}

TEST(Win32Clipboard, HoldsWhatItWroteWhileTheClipboardIsStillItsOwn) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  Win32Clipboard other(GetModuleHandleW(nullptr));
  Write(clipboard, u"Noël");
  EXPECT_EQ(GetClipboardOwner(), clipboard.window());
  EXPECT_EQ(clipboard.holds(u"Noël"), true);
  EXPECT_EQ(clipboard.holds(u"Noel"), false);
  Write(other, u"Noël");
  EXPECT_EQ(clipboard.holds(u"Noël"), std::nullopt);
  EXPECT_EQ(other.holds(u"Noël"), true);
  Copy({UnicodeText(u"Noel")});
  EXPECT_EQ(other.holds(u"Noël"), std::nullopt);
}

TEST(Win32Clipboard, AClipboardHeldOpenIsBusyAndLeftAlone) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  Write(clipboard, u"original");
  const OtherWindow other;
  ASSERT_TRUE(OpenClipboard(other.get()));
  try {
    Write(clipboard, u"nouveau");
    ADD_FAILURE() << "a held clipboard was written";
  } catch (const ClipboardBusy& busy) {
    EXPECT_FALSE(busy.description().empty());
  }
  const Fetched held = FetchNow(clipboard);
  EXPECT_TRUE(held.busy);
  EXPECT_FALSE(held.snapshot.has_value());
  EXPECT_FALSE(held.failure.empty());
  CloseClipboard();
  EXPECT_EQ(TextOf(FetchNow(clipboard)), u"original");
}

// Many programs open the clipboard without a window every few milliseconds. Woken by the same
// timer as the cycle's tries, such a program was found holding the clipboard at up to 16 tries in
// a row under Wine, and a command failed as busy after all of its tries.
TEST(Win32Clipboard, AProgramOpeningTheClipboardEveryFewMillisecondsNeverKeepsItBusy) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  const WindowlessOpener opener;
  int busy = 0;
  int inARow = 0;
  int mostInARow = 0;
  for (int round = 0; round < 40; ++round) {
    // Waits as the cycle does between its tries: for a timer's message.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != WM_TIMER) DispatchMessageW(&message);
    KillTimer(nullptr, timer);
    bool found = false;
    if (round % 2 == 0) {
      try {
        Write(clipboard, u"écrit");
      } catch (const ClipboardBusy&) {
        found = true;
      }
    } else {
      found = FetchNow(clipboard).busy;
    }
    busy += found ? 1 : 0;
    inARow = found ? inARow + 1 : 0;
    mostInARow = std::max(mostInARow, inARow);
  }
  EXPECT_LE(mostInARow, 1) << busy << " of 40 tries found the clipboard busy";
}

TEST(Win32Clipboard, AFetchAskedWhileAReadRunsWaitsForItAndReplacesTheFirst) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  LateOwner late(UnicodeText(u"rendu tard"));
  const auto first = std::make_shared<Ends>();
  const auto second = std::make_shared<Ends>();
  clipboard.fetch(Into(first));
  ASSERT_TRUE(Pump([&] { return late.asked(); }));
  clipboard.fetch(Into(second));
  Pump([] { return false; }, 200);
  EXPECT_TRUE(second->fetched.empty()) << "ended before the read under way";
  late.release();
  ASSERT_TRUE(Pump([&] { return !second->fetched.empty(); }));
  Pump([] { return false; }, 200);
  EXPECT_TRUE(first->fetched.empty()) << "a replaced fetch ended";
  ASSERT_EQ(second->fetched.size(), 1u);
  EXPECT_EQ(TextOf(second->fetched.front()), u"rendu tard");
}

// A read holds the clipboard open under a window of its own: nothing else can take the
// clipboard over from it, not this program's writes, nor a program that opens it without a
// window, which would otherwise close it under the read ("Clipboard not open").
TEST(Win32Clipboard, AReadUnderWayKeepsTheClipboardToItself) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  LateOwner late(UnicodeText(u"gardé"));
  const auto ends = std::make_shared<Ends>();
  clipboard.fetch(Into(ends));
  ASSERT_TRUE(Pump([&] { return late.asked(); }));

  EXPECT_THROW(Write(clipboard, u"écrit pendant la lecture"), ClipboardBusy);
  std::thread([] {
    if (OpenClipboard(nullptr)) {
      CloseClipboard();
      ADD_FAILURE() << "the clipboard was opened without a window during a read";
    }
  }).join();
  const OtherWindow other;
  if (OpenClipboard(other.get())) {
    CloseClipboard();
    ADD_FAILURE() << "the clipboard was opened during a read";
  }

  late.release();
  ASSERT_TRUE(Pump([&] { return !ends->fetched.empty(); }));
  EXPECT_EQ(TextOf(ends->fetched.front()), u"gardé");
}

TEST(Win32Clipboard, AnOwnerThatNeverRendersEndsTheFetchOnceAfterThePatience) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr), 300);
  LateOwner late(UnicodeText(u"enfin"));
  const auto silent = std::make_shared<Ends>();
  clipboard.fetch(Into(silent));
  ASSERT_TRUE(Pump([&] { return !silent->fetched.empty(); }));
  Pump([] { return false; }, 600);
  ASSERT_EQ(silent->fetched.size(), 1u);
  EXPECT_FALSE(silent->fetched.front().busy);
  EXPECT_FALSE(silent->fetched.front().snapshot.has_value());
  EXPECT_EQ(silent->fetched.front().failure, texts::kOwnerSilent);

  // The read still waits on that owner, holding the clipboard: a new fetch ends at once.
  EXPECT_EQ(FetchNow(clipboard).failure, texts::kOwnerSilent);

  // Once the owner renders, the read that waited on it ends and lets go of the clipboard.
  late.release();
  std::u16string text;
  for (int tries = 0; tries < 50 && text != u"enfin"; ++tries) {
    text = TextOf(FetchNow(clipboard));
    if (text != u"enfin") Pump([] { return false; }, 50);
  }
  EXPECT_EQ(text, u"enfin");
}

TEST(Win32Clipboard, AFetchAskedWhileAKeepingReadsWaitsForIt) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  LateOwner late(Registered(L"HTML Format", "<b>tard</b>"), {UnicodeText(u"tard")});
  const auto kept = std::make_shared<KeptEnds>();
  const auto fetched = std::make_shared<Ends>();
  clipboard.keep(kHtml, kMostBytes, Into(kept));
  ASSERT_TRUE(Pump([&] { return late.asked(); }));
  clipboard.fetch(Into(fetched));
  Pump([] { return false; }, 200);
  EXPECT_TRUE(fetched->fetched.empty()) << "ended before the keeping under way";
  late.release();
  ASSERT_TRUE(Pump([&] { return !kept->kept.empty() && !fetched->fetched.empty(); }));
  ASSERT_FALSE(kept->kept.front().lost);
  EXPECT_EQ(AsWritten(kept->kept.front(), "<b>tard</b>"), (std::vector<FormatBytes>{{"HTML Format", "<b>tard</b>"}}));
  EXPECT_EQ(TextOf(fetched->fetched.front()), u"tard");
}

TEST(Win32Clipboard, AnOwnerThatNeverRendersAFormatLosesTheKeepingOnceAfterThePatience) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr), 300);
  LateOwner late(Registered(L"HTML Format", "<b>enfin</b>"), {UnicodeText(u"enfin")});
  const auto silent = std::make_shared<KeptEnds>();
  clipboard.keep(kHtml, kMostBytes, Into(silent));
  ASSERT_TRUE(Pump([&] { return !silent->kept.empty(); }));
  Pump([] { return false; }, 600);
  ASSERT_EQ(silent->kept.size(), 1u);
  EXPECT_TRUE(silent->kept.front().lost);

  // The read still waits on that owner, holding the clipboard: a new keeping ends at once.
  EXPECT_TRUE(KeepNow(clipboard, kHtml).lost);

  late.release();
  KeptFormats kept{.formats = {}, .lost = true};
  for (int tries = 0; tries < 50 && kept.lost; ++tries) {
    kept = KeepNow(clipboard, kHtml);
    if (kept.lost) Pump([] { return false; }, 50);
  }
  EXPECT_EQ(AsWritten(kept, "<b>enfin</b>"), (std::vector<FormatBytes>{{"HTML Format", "<b>enfin</b>"}}));
}

// A keeping has no busy end for the cycle to try again: it waits for the clipboard a moment, and
// only a clipboard held longer loses the formatting.
TEST(Win32Clipboard, AKeepingWaitsForAClipboardHeldOpenForAMoment) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  Copy({UnicodeText(u"gras"), Registered(L"HTML Format", "<b>gras</b>")});
  const OtherWindow other;
  for (const bool heldThroughout : {false, true}) {
    SCOPED_TRACE(heldThroughout ? "held throughout" : "held a moment");
    ASSERT_TRUE(OpenClipboard(other.get()));
    const auto ends = std::make_shared<KeptEnds>();
    clipboard.keep(kHtml, kMostBytes, Into(ends));
    if (!heldThroughout) {
      Pump([] { return false; }, 300);
      CloseClipboard();
    }
    ASSERT_TRUE(Pump([&] { return !ends->kept.empty(); }, 10000));
    if (heldThroughout) CloseClipboard();
    EXPECT_EQ(ends->kept.front().lost, heldThroughout);
    if (!heldThroughout) {
      EXPECT_EQ(AsWritten(ends->kept.front(), "<b>gras</b>"),
                (std::vector<FormatBytes>{{"HTML Format", "<b>gras</b>"}}));
    }
  }
}

// What a selection's conversion keeps of the clipboard goes back as it was: every format,
// standard or registered, text formats included, byte for byte and in its order.
TEST(Win32Clipboard, GivesEveryKeptFormatBackByteForByte) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  const std::vector<Offer> offers = {Registered(L"Zumaro Test Format", std::string("\0\x01\xFF binaire\0", 12)),
                                     Registered(L"HTML Format", "<b>\xC3\x89l\xC3\xA8ve</b>"), Picture(3, 2),
                                     UnicodeText(u"Élève \U0001F600")};
  Copy(offers);
  const Fetched fetched = FetchNow(clipboard);
  ASSERT_TRUE(fetched.snapshot.has_value());
  const KeptFormats kept = KeepNow(clipboard, Names(*fetched.snapshot));
  ASSERT_FALSE(kept.lost);
  Copy({UnicodeText(u"copié entre-temps")});
  const std::uint64_t before = clipboard.sequence();

  clipboard.writeFormats(kept.formats);

  EXPECT_NE(clipboard.sequence(), before);
  for (const Offer& offer : offers) {
    const std::optional<std::string> pasted = Paste(offer.format);
    ASSERT_TRUE(pasted.has_value()) << "format " << offer.format << " is not back";
    EXPECT_EQ(pasted->substr(0, offer.bytes.size()), offer.bytes) << "format " << offer.format;
  }
  const Fetched back = FetchNow(clipboard);
  ASSERT_TRUE(back.snapshot.has_value());
  // In their order; Windows adds the formats it makes of them after them.
  const std::vector<std::string> names = Names(*back.snapshot);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + std::min<std::size_t>(names.size(), 4)),
            (std::vector<std::string>{"Zumaro Test Format", "HTML Format", "CF_DIB", "CF_UNICODETEXT"}));

  // Nothing kept, as of an empty clipboard or a secret: the clipboard is left empty.
  clipboard.writeFormats({});
  EXPECT_EQ(CountClipboardFormats(), 0);

  // A format that cannot go back leaves the clipboard as it was, and says why.
  Copy({UnicodeText(u"à garder")});
  EXPECT_THROW(clipboard.writeFormats({{"CF_UNICODETEXT", "x\0"}, {"#49999", "?"}}), Failure);
  EXPECT_EQ(Paste(CF_UNICODETEXT).value_or("").substr(0, 18), UnicodeText(u"à garder").bytes);
}

}  // namespace
}  // namespace zumaro::win32
