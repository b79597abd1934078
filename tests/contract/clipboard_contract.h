#pragma once

// What every clipboard adapter must do, run against the real ones: a typed suite that each
// platform instantiates with a harness of its own (tests/contract for X11 and Wayland, tests/win32
// for Windows), inside the session its end-to-end tests start.
//
// A harness answers, in the platform's own terms:
//   static constexpr char kName[];       the platform, as the tests are named
//   static bool Available();             whether its session runs here; the tests skip otherwise
//   ClipboardAdapter& adapter();         the real adapter, made with the harness
//   void copy(const Offers& offers);     another program copies these formats, each with its
//                                        bytes, its own way, and offers them until the next copy
//   bool await(const std::function<bool()>& done);  runs the event loop until `done` holds, for
//                                        a few seconds at most; false when it never did
//   std::string paste(const std::string& format);   the bytes another program pastes of a format
//   static constexpr char kText[], kHtml[], kPicture[];  the names of plain text, HTML and a
//                                        picture on that platform
//   static std::string TextBytes(std::u16string_view text);  a text's bytes under kText
//   static std::string PictureBytes();   a picture of some tens of KiB, under kPicture
//   static Offer SecretMark();           what a password manager puts beside its copy
//   static constexpr bool kBlocksRoundedUp;  the platform may hand a format over with more bytes
//                                        than were written (Windows' global memory): only as many
//                                        as were written are compared
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window/clipboard_adapter.h"

namespace zumaro::testing {

// A format's name and its bytes.
using Offer = std::pair<std::string, std::string>;
using Offers = std::vector<Offer>;

template <typename Harness>
class ClipboardContract : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Harness::Available()) GTEST_SKIP() << Harness::kName << " session not started";
    harness_ = std::make_unique<Harness>();
    adapter().watch([this] { ++notices_; });
  }

  Harness& harness() { return *harness_; }
  ClipboardAdapter& adapter() { return harness_->adapter(); }

  // Another program copies; returns once the adapter has told of the change.
  void copy(const Offers& offers) {
    // Notices of what happened before, such as the last test's owner ending, come first.
    const auto start = std::chrono::steady_clock::now();
    harness_->await([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300); });
    const int before = notices_;
    const std::uint64_t sequence = adapter().sequence();
    harness_->copy(offers);
    ASSERT_TRUE(harness_->await([&] { return notices_ > before && adapter().sequence() != sequence; }))
        << "no change notice for another program's copy";
  }

  Fetched fetch() {
    std::optional<Fetched> fetched;
    adapter().fetch([&](Fetched result) { fetched = std::move(result); });
    EXPECT_TRUE(harness_->await([&] { return fetched.has_value(); })) << "the fetch never ended";
    return fetched.value_or(Fetched::Failed(u"never fetched"));
  }

  KeptFormats keep(const std::vector<std::string>& names, std::size_t mostBytes) {
    std::optional<KeptFormats> kept;
    adapter().keep(names, mostBytes, [&](KeptFormats result) { kept = std::move(result); });
    EXPECT_TRUE(harness_->await([&] { return kept.has_value(); })) << "the keeping never ended";
    return kept.value_or(KeptFormats{.formats = {}, .lost = true});
  }

  // What another program pastes of `format`, as far as `written` goes where blocks are rounded
  // up.
  std::string pasted(const std::string& format, const std::string& written) {
    return AsWritten(harness_->paste(format), written);
  }

  static std::string AsWritten(std::string bytes, const std::string& written) {
    if (Harness::kBlocksRoundedUp && bytes.size() > written.size()) bytes.resize(written.size());
    return bytes;
  }

  // The formats kept, each as far as what was offered under its name goes.
  static std::vector<FormatBytes> AsOffered(std::vector<FormatBytes> kept, const Offers& offers) {
    for (FormatBytes& format : kept) {
      const auto offer =
          std::find_if(offers.begin(), offers.end(), [&](const Offer& o) { return o.first == format.name; });
      if (offer != offers.end()) format.bytes = AsWritten(std::move(format.bytes), offer->second);
    }
    return kept;
  }

  static const ClipboardFormat* Listed(const ClipboardSnapshot& snapshot, const std::string& name) {
    const auto found = std::find_if(snapshot.formats.begin(), snapshot.formats.end(),
                                    [&](const ClipboardFormat& format) { return format.name == name; });
    return found != snapshot.formats.end() ? &*found : nullptr;
  }

  static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

  int notices_ = 0;

 private:
  std::unique_ptr<Harness> harness_;
};

TYPED_TEST_SUITE_P(ClipboardContract);

TYPED_TEST_P(ClipboardContract, AnotherProgramsTextIsFetchedWithEveryFormatItOffers) {
  using Harness = TypeParam;
  const std::u16string text = u"Élève à Noël";
  const Offer plain{Harness::kText, Harness::TextBytes(text)};
  const Offer html{Harness::kHtml, "<b>\xC3\x89l\xC3\xA8ve</b>"};
  const Offer picture{Harness::kPicture, Harness::PictureBytes()};
  struct Case {
    const char* what;
    Offers offers;
  };
  const std::vector<Case> cases = {
      {"the text alone", {plain}},
      {"the text and HTML", {plain, html}},
      {"the text, HTML and a picture", {plain, html, picture}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    this->copy(c.offers);
    const Fetched fetched = this->fetch();
    ASSERT_TRUE(fetched.snapshot.has_value()) << this->Narrow(fetched.failure);
    EXPECT_TRUE(fetched.snapshot->hasText);
    EXPECT_FALSE(fetched.snapshot->secret);
    EXPECT_EQ(fetched.snapshot->text, text);
    for (const auto& [name, bytes] : c.offers) {
      const ClipboardFormat* listed = this->Listed(*fetched.snapshot, name);
      ASSERT_NE(listed, nullptr) << name << " is not listed";
      EXPECT_EQ(listed->text, name == Harness::kText) << name << ": marked as carrying the text, or not, wrongly";
    }
  }
}

TYPED_TEST_P(ClipboardContract, ASecretOrACopyWithoutTextGivesNoText) {
  using Harness = TypeParam;
  this->copy({{Harness::kText, Harness::TextBytes(u"motdepasse")}, Harness::SecretMark()});
  Fetched fetched = this->fetch();
  ASSERT_TRUE(fetched.snapshot.has_value());
  EXPECT_TRUE(fetched.snapshot->secret);
  EXPECT_EQ(fetched.snapshot->text, u"");

  this->copy({{Harness::kPicture, Harness::PictureBytes()}});
  fetched = this->fetch();
  ASSERT_TRUE(fetched.snapshot.has_value());
  EXPECT_FALSE(fetched.snapshot->hasText);
  EXPECT_FALSE(fetched.snapshot->secret);
  EXPECT_NE(this->Listed(*fetched.snapshot, Harness::kPicture), nullptr);
}

TYPED_TEST_P(ClipboardContract, WhatIsWrittenIsTheClipboardsOnlyTextForEveryone) {
  using Harness = TypeParam;
  this->copy({{Harness::kText, Harness::TextBytes(u"avant")}, {Harness::kHtml, "<i>avant</i>"}});
  const std::u16string text = u"Eleve a Noel \U0001F600";
  const std::uint64_t before = this->adapter().sequence();
  const std::unique_ptr<PreparedText> prepared = this->adapter().preparer()(text);
  this->adapter().write(text, *prepared, {});
  EXPECT_NE(this->adapter().sequence(), before);
  EXPECT_EQ(this->adapter().holds(text), std::optional<bool>(true));
  EXPECT_EQ(this->adapter().holds(u"autre"), std::optional<bool>(false));

  const Fetched fetched = this->fetch();
  ASSERT_TRUE(fetched.snapshot.has_value());
  EXPECT_EQ(fetched.snapshot->text, text);
  for (const ClipboardFormat& format : fetched.snapshot->formats) {
    EXPECT_TRUE(format.text) << format.name << ": the plain text only";
  }
  const std::string bytes = Harness::TextBytes(text);
  EXPECT_EQ(this->pasted(Harness::kText, bytes), bytes);
}

TYPED_TEST_P(ClipboardContract, FormatsKeptBesideTheTextComeBackByteForByte) {
  using Harness = TypeParam;
  const std::u16string text = u"Élève";
  const Offers beside = {{Harness::kHtml, "<b>\xC3\x89l\xC3\xA8ve</b>"}, {Harness::kPicture, Harness::PictureBytes()}};
  Offers offers = beside;
  offers.insert(offers.begin(), {Harness::kText, Harness::TextBytes(text)});
  this->copy(offers);
  const std::vector<std::string> names = {Harness::kHtml, Harness::kPicture};
  const std::size_t size = beside[0].second.size() + beside[1].second.size();
  EXPECT_TRUE(this->keep(names, size - 1).lost) << "over the bound, nothing is kept";
  const KeptFormats kept = this->keep(names, std::size_t{64} << 20);
  ASSERT_FALSE(kept.lost);
  EXPECT_EQ(this->AsOffered(kept.formats, beside),
            (std::vector<FormatBytes>{{beside[0].first, beside[0].second}, {beside[1].first, beside[1].second}}));

  const std::unique_ptr<PreparedText> prepared = this->adapter().preparer()(text);
  this->adapter().write(text, *prepared, kept.formats);
  EXPECT_EQ(this->adapter().holds(text), std::optional<bool>(true));
  for (const auto& [name, bytes] : offers) EXPECT_EQ(this->pasted(name, bytes), bytes) << name;
  // Kept again from the tool's own clipboard, as a second Kill after Unkill does.
  EXPECT_EQ(this->keep(names, std::size_t{64} << 20).formats, kept.formats);
}

REGISTER_TYPED_TEST_SUITE_P(ClipboardContract, AnotherProgramsTextIsFetchedWithEveryFormatItOffers,
                            ASecretOrACopyWithoutTextGivesNoText, WhatIsWrittenIsTheClipboardsOnlyTextForEveryone,
                            FormatsKeptBesideTheTextComeBackByteForByte);

// Names each instantiation's tests after its harness.
struct HarnessNames {
  template <typename Harness>
  static std::string GetName(int) {
    return Harness::kName;
  }
};

}  // namespace zumaro::testing
