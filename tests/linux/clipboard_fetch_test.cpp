#include "window/linux/clipboard_fetch.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window/fakes.h"
#include "window/linux/clipboard_conventions.h"
#include "window/texts.h"

namespace zumaro {
namespace {

FormatRead Given(std::string bytes) { return {.answer = Answer::Given, .bytes = std::move(bytes), .failure = {}}; }
FormatRead Failed(std::u16string_view failure) {
  return {.answer = Answer::Failed, .bytes = {}, .failure = std::u16string(failure)};
}
FormatRead TooLarge() { return {.answer = Answer::TooLarge, .bytes = {}, .failure = {}}; }

OfferedFormats Listed(std::vector<std::string> names) {
  return {.answer = Answer::Given, .names = std::move(names), .failure = {}};
}

constexpr char kFormats[] = "(formats)";

// Another program's copy as a transport brings it: the formats it lists, and each format's bytes
// (a name it has no bytes for is refused). Answers wait for answer(), as they would for the event
// loop, or come inside the request where `atOnce`, as from memory; a transport's own limit makes
// bytes past `mostBytes` TooLarge.
class FakeTransport : public ClipboardTransport {
 public:
  OfferedFormats formats;
  std::map<std::string, FormatRead> reads;
  bool atOnce = false;
  // What was asked for, in order, and how many bytes each ask allowed.
  std::vector<std::string> asked;
  std::map<std::string, std::size_t> allowed;
  // An answer from the event loop is being given: what is told from inside it is told from
  // inside the transport's own dispatch.
  bool answering = false;
  // The ends told later, through later().
  int laters = 0;

  void askFormats(std::function<void(OfferedFormats)> answered) override {
    asked.push_back(kFormats);
    give([answered = std::move(answered), formats = formats] { answered(formats); });
  }
  void askBytes(const std::string& name, std::size_t mostBytes, std::function<void(FormatRead)> answered) override {
    asked.push_back(name);
    allowed[name] = mostBytes;
    const auto found = reads.find(name);
    FormatRead read =
        found != reads.end() ? found->second : FormatRead{.answer = Answer::Refused, .bytes = {}, .failure = {}};
    if (read.answer == Answer::Given && read.bytes.size() > mostBytes) read = TooLarge();
    give([answered = std::move(answered), read = std::move(read)] { answered(read); });
  }
  void cancel() override { pending_ = nullptr; }
  void later(std::function<void()> told) override {
    ++laters;
    laters_.push_back(std::move(told));
  }

  // Runs what the event loop would: the answer waiting, then what was told later, then the
  // worker's ends, until nothing is left.
  void run(testing::FakeWorker& worker) {
    for (;;) {
      if (pending_) {
        answer(std::exchange(pending_, nullptr));
      } else if (!laters_.empty()) {
        const std::function<void()> told = std::move(laters_.front());
        laters_.erase(laters_.begin());
        told();
      } else if (worker.busy()) {
        worker.finish();
      } else {
        return;
      }
    }
  }
  // Only the answers, and what they tell later: the worker is left busy.
  void answerAll() {
    while (pending_) answer(std::exchange(pending_, nullptr));
  }

 private:
  void give(std::function<void()> answer) {
    if (atOnce) {
      answer();
    } else {
      pending_ = std::move(answer);
    }
  }
  void answer(const std::function<void()>& answered) {
    const bool was = std::exchange(answering, true);
    answered();
    answering = was;
  }

  std::function<void()> pending_;
  std::vector<std::function<void()>> laters_;
};

// How a fetch ends: with the text fetched (none for a copy without text), a secret, or a failure.
struct Outcome {
  std::optional<std::u16string> text;
  bool secret;
  std::u16string failure;
};
Outcome Text(std::u16string text) { return {.text = std::move(text), .secret = false, .failure = {}}; }
Outcome NoText() { return {.text = std::nullopt, .secret = false, .failure = {}}; }
Outcome Secret() { return {.text = u"", .secret = true, .failure = {}}; }
Outcome Failure(std::u16string_view failure) {
  return {.text = std::nullopt, .secret = false, .failure = std::u16string(failure)};
}

class ClipboardFetchTest : public ::testing::Test {
 protected:
  std::optional<Fetched> fetchAll() {
    return untilTold<Fetched>([this](auto done) { fetch_.fetch(std::move(done)); });
  }
  std::optional<KeptFormats> keepAll(const std::vector<std::string>& names, std::size_t mostBytes) {
    return untilTold<KeptFormats>([&](auto done) { fetch_.keep(names, mostBytes, std::move(done)); });
  }
  // Asks through `start`, and runs the event loop until the end is told; fails the test where it
  // is told twice, or from inside a transport's answer.
  template <typename Result>
  std::optional<Result> untilTold(const std::function<void(std::function<void(Result)>)>& start) {
    std::optional<Result> result;
    int told = 0;
    start([&](Result end) {
      ++told;
      EXPECT_FALSE(transport_.answering) << "told from inside the transport's answer";
      result = std::move(end);
    });
    transport_.run(worker_);
    EXPECT_LE(told, 1);
    return result;
  }

  testing::FakeWorker worker_;
  FakeTransport transport_;
  ClipboardFetch fetch_{transport_, worker_};
};

// A fetch goes as far as the copy asks for: formats, then the password manager's mark where it is
// offered, then the first text format the table knows, decoded by its encoding.
TEST_F(ClipboardFetchTest, FetchesWhatEachCopyHolds) {
  struct Case {
    const char* what;
    OfferedFormats formats;
    std::map<std::string, FormatRead> reads;
    std::vector<std::string> asked;
    Outcome outcome;
  };
  const std::string hint = kPasswordManagerHint;
  const std::vector<Case> cases = {
      {"no text", Listed({"image/png", "text/html"}), {}, {kFormats}, NoText()},
      {"Latin-1 offered only as STRING",
       Listed({"STRING", "text/html"}),
       {{"STRING", Given("No\xEBl \xE0 \xE9t\xE9")}},
       {kFormats, "STRING"},
       Text(u"Noël à été")},
      {"UTF-8 under the name the table wants most, its stray bytes kept",
       Listed({"STRING", "UTF8_STRING", "text/html", "text/plain;charset=utf-8"}),
       {{"text/plain;charset=utf-8", Given("\xC3\x89l\xC3\xA8ve \xFF")}, {"STRING", Given("Latin")}},
       {kFormats, "text/plain;charset=utf-8"},
       Text(u"Élève \xDCFF")},
      {"a password manager's secret, whose text is never asked for",
       Listed({"UTF8_STRING", hint}),
       {{hint, Given(kSecretMark)}, {"UTF8_STRING", Given("motdepasse")}},
       {kFormats, hint},
       Secret()},
      {"a mark that is not the secret one",
       Listed({hint, "UTF8_STRING"}),
       {{hint, Given("public")}, {"UTF8_STRING", Given("texte")}},
       {kFormats, hint, "UTF8_STRING"},
       Text(u"texte")},
      {"a mark the owner refuses",
       Listed({"UTF8_STRING", hint}),
       {{"UTF8_STRING", Given("texte")}},
       {kFormats, hint, "UTF8_STRING"},
       Text(u"texte")},
      {"a mark longer than any word",
       Listed({"UTF8_STRING", hint}),
       {{hint, TooLarge()}, {"UTF8_STRING", Given("texte")}},
       {kFormats, hint, "UTF8_STRING"},
       Text(u"texte")},
      {"a mark that never comes",
       Listed({"UTF8_STRING", hint}),
       {{hint, Failed(texts::kOwnerSilent)}},
       {kFormats, hint},
       Failure(texts::kOwnerSilent)},
      {"text listed, then refused", Listed({"UTF8_STRING"}), {}, {kFormats, "UTF8_STRING"}, NoText()},
      {"an owner silent on its text",
       Listed({"UTF8_STRING"}),
       {{"UTF8_STRING", Failed(texts::kOwnerSilent)}},
       {kFormats, "UTF8_STRING"},
       Failure(texts::kOwnerSilent)},
      {"a text over the budget",
       Listed({"UTF8_STRING"}),
       {{"UTF8_STRING", TooLarge()}},
       {kFormats, "UTF8_STRING"},
       Failure(texts::kTextTooLarge)},
      {"formats not listed: UTF-8 asked for straight away",
       {.answer = Answer::Refused, .names = {}, .failure = {}},
       {{"UTF8_STRING", Given("texte")}},
       {kFormats, "UTF8_STRING"},
       Text(u"texte")},
      {"formats not listed, nor any text",
       {.answer = Answer::Refused, .names = {}, .failure = {}},
       {},
       {kFormats, "UTF8_STRING"},
       NoText()},
      {"formats that fail",
       {.answer = Answer::Failed, .names = {}, .failure = std::u16string(texts::kClipboardUnreadable)},
       {},
       {kFormats},
       Failure(texts::kClipboardUnreadable)},
  };
  for (const bool atOnce : {false, true}) {
    const int latersBefore = transport_.laters;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (atOnce ? ", answered at once" : ", answered later"));
      transport_.atOnce = atOnce;
      transport_.formats = c.formats;
      transport_.reads = c.reads;
      transport_.asked.clear();
      const std::optional<Fetched> fetched = fetchAll();
      ASSERT_TRUE(fetched.has_value()) << "never told";
      EXPECT_EQ(transport_.asked, c.asked);
      if (!c.outcome.failure.empty()) {
        EXPECT_FALSE(fetched->snapshot.has_value());
        EXPECT_FALSE(fetched->busy);
        EXPECT_EQ(fetched->failure, c.outcome.failure);
        continue;
      }
      ASSERT_TRUE(fetched->snapshot.has_value());
      const ClipboardSnapshot& snapshot = *fetched->snapshot;
      EXPECT_EQ(snapshot.hasText, c.outcome.text.has_value());
      EXPECT_EQ(snapshot.text, c.outcome.text.value_or(u""));
      EXPECT_EQ(snapshot.secret, c.outcome.secret);
      ASSERT_EQ(snapshot.formats.size(), c.formats.names.size());
      for (std::size_t i = 0; i < snapshot.formats.size(); ++i) {
        EXPECT_EQ(snapshot.formats[i].name, c.formats.names[i]);
        EXPECT_EQ(snapshot.formats[i].text, CarriesPlainText(c.formats.names[i])) << c.formats.names[i];
      }
    }
    // Answers that come inside the request are told inside the fetch, or from the worker's end.
    if (atOnce) {
      EXPECT_EQ(transport_.laters, latersBefore);
    }
  }
}

TEST_F(ClipboardFetchTest, TheMarkIsAskedForAsAWordAndTheTextWhole) {
  transport_.formats = Listed({"UTF8_STRING", kPasswordManagerHint});
  transport_.reads = {{"UTF8_STRING", Given("texte")}};
  ASSERT_TRUE(fetchAll().has_value());
  EXPECT_LE(transport_.allowed[kPasswordManagerHint], 64u);
  EXPECT_EQ(transport_.allowed["UTF8_STRING"], kMostClipboardBytes);
}

// The formats beside the text share one budget: each is asked for with what the ones before left.
TEST_F(ClipboardFetchTest, KeepsTheFormatsBesideTheTextWithinOneBudget) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::map<std::string, FormatRead> reads;
    std::size_t mostBytes;
    // What is kept; nothing when all is lost.
    std::optional<std::vector<FormatBytes>> kept;
  };
  const FormatRead html = Given("<b>Élève</b>");  // 14 bytes
  const FormatRead png = Given(std::string("\x89PNG\0\1\2\3\4\5", 10));
  const std::vector<Case> cases = {
      {"all within the budget, to the byte",
       {"text/html", "image/png"},
       {{"text/html", html}, {"image/png", png}},
       24,
       std::vector<FormatBytes>{{"text/html", html.bytes}, {"image/png", png.bytes}}},
      {"one the owner listed but does not give is left out",
       {"text/html", "application/x-gone", "image/png"},
       {{"text/html", html}, {"image/png", png}},
       64,
       std::vector<FormatBytes>{{"text/html", html.bytes}, {"image/png", png.bytes}}},
      {"each within the budget, together over it",
       {"text/html", "image/png"},
       {{"text/html", html}, {"image/png", png}},
       23,
       std::nullopt},
      {"one that stops coming",
       {"text/html", "image/png"},
       {{"text/html", html}, {"image/png", Failed(texts::kOwnerStopped)}},
       64,
       std::nullopt},
      {"none asked for", {}, {}, 64, std::vector<FormatBytes>{}},
  };
  for (const bool atOnce : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (atOnce ? ", answered at once" : ", answered later"));
      transport_.atOnce = atOnce;
      transport_.reads = c.reads;
      const std::optional<KeptFormats> kept = keepAll(c.names, c.mostBytes);
      ASSERT_TRUE(kept.has_value()) << "never told";
      EXPECT_EQ(kept->lost, !c.kept.has_value());
      EXPECT_EQ(kept->formats, c.kept.value_or(std::vector<FormatBytes>{}));
    }
  }
}

// Many formats answered at once are asked for one after another, not each from inside the answer
// before it.
TEST_F(ClipboardFetchTest, KeepsManyFormatsAnsweredAtOnce) {
  transport_.atOnce = true;
  std::vector<std::string> names;
  for (int i = 0; i < 100'000; ++i) names.push_back("application/x-" + std::to_string(i));
  for (const std::string& name : names) transport_.reads[name] = Given("x");
  const std::optional<KeptFormats> kept = keepAll(names, names.size());
  ASSERT_TRUE(kept.has_value());
  EXPECT_FALSE(kept->lost);
  EXPECT_EQ(kept->formats.size(), names.size());
}

// A fetch asked for while another is being decoded replaces it: the earlier text is never told,
// not even to the later fetch.
TEST_F(ClipboardFetchTest, AFetchReplacedByALaterOneIsNeverTold) {
  transport_.formats = Listed({"UTF8_STRING"});
  transport_.reads = {{"UTF8_STRING", Given("ancien")}};
  int earlierTold = 0;
  fetch_.fetch([&](Fetched) { ++earlierTold; });
  transport_.answerAll();
  ASSERT_TRUE(worker_.busy()) << "the earlier text is being decoded";

  transport_.reads = {{"UTF8_STRING", Given("nouveau")}};
  const std::optional<Fetched> later = fetchAll();
  EXPECT_EQ(earlierTold, 0);
  ASSERT_TRUE(later.has_value() && later->snapshot.has_value());
  EXPECT_EQ(later->snapshot->text, u"nouveau");

  // Replaced before its formats came.
  fetch_.fetch([&](Fetched) { ++earlierTold; });
  EXPECT_TRUE(fetchAll().has_value());
  EXPECT_EQ(earlierTold, 0);
}

TEST_F(ClipboardFetchTest, AFetchEndsAKeepingUnderWayWithNothingKeptToldLater) {
  std::optional<KeptFormats> kept;
  fetch_.keep({"text/html"}, 64, [&](KeptFormats result) { kept = std::move(result); });
  transport_.formats = Listed({"image/png"});
  std::optional<Fetched> fetched;
  fetch_.fetch([&](Fetched result) { fetched = std::move(result); });
  EXPECT_FALSE(kept.has_value()) << "told from inside the fetch that ended it";
  transport_.run(worker_);
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->lost);
  EXPECT_TRUE(kept->formats.empty());
  EXPECT_TRUE(fetched.has_value());
}

TEST_F(ClipboardFetchTest, AKeepingReplacesAFetchUnderWay) {
  transport_.formats = Listed({"UTF8_STRING", "text/html"});
  transport_.reads = {{"UTF8_STRING", Given("texte")}, {"text/html", Given("<i>x</i>")}};
  bool fetchTold = false;
  fetch_.fetch([&](Fetched) { fetchTold = true; });
  const std::optional<KeptFormats> kept = keepAll({"text/html"}, 64);
  EXPECT_FALSE(fetchTold);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->formats, (std::vector<FormatBytes>{{"text/html", "<i>x</i>"}}));
}

// The copy being read went away: its fetch is not told, its keeping is told it kept nothing.
TEST_F(ClipboardFetchTest, ACopyAbandonedEndsItsFetchUntoldAndItsKeepingLost) {
  transport_.formats = Listed({"UTF8_STRING"});
  transport_.reads = {{"UTF8_STRING", Given("texte")}};
  bool fetchTold = false;
  fetch_.fetch([&](Fetched) { fetchTold = true; });
  transport_.answerAll();
  fetch_.abandon();
  transport_.run(worker_);
  EXPECT_FALSE(fetchTold);

  std::optional<KeptFormats> kept;
  fetch_.keep({"text/html"}, 64, [&](KeptFormats result) { kept = std::move(result); });
  fetch_.abandon();
  transport_.run(worker_);
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->lost);
}

}  // namespace
}  // namespace zumaro
