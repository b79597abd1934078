#include "window/linux/clipboard_fetch.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "window/linux/clipboard_conventions.h"
#include "window/texts.h"

namespace zumaro {
namespace {

// Sets a flag for as long as it lives, and puts back what it was.
class Raised {
 public:
  explicit Raised(bool& flag) : flag_(flag), was_(std::exchange(flag, true)) {}
  ~Raised() { flag_ = was_; }
  Raised(const Raised&) = delete;
  Raised& operator=(const Raised&) = delete;

 private:
  bool& flag_;
  bool was_;
};

bool Lists(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// What the user is told of an answer that gave nothing usable.
std::u16string FailureOf(Answer answer, std::u16string failure) {
  return answer == Answer::TooLarge ? std::u16string(texts::kTextTooLarge) : std::move(failure);
}

}  // namespace

ClipboardFetch::ClipboardFetch(ClipboardTransport& transport, Worker& worker)
    : transport_(transport), worker_(worker) {}

void ClipboardFetch::begin() {
  transport_.cancel();
  ++requests_;
  done_ = nullptr;
  building_ = ClipboardSnapshot{};
  textFormat_ = nullptr;
  if (keepDone_) {
    // Told even though it is replaced: the one keeping waits for its end.
    transport_.later([done = std::exchange(keepDone_, nullptr)] { done(KeptFormats{.formats = {}, .lost = true}); });
  }
  keepNames_.clear();
  kept_ = KeptFormats{};
}

void ClipboardFetch::abandon() { begin(); }

void ClipboardFetch::fetch(std::function<void(Fetched)> done) {
  begin();
  done_ = std::move(done);
  const Raised atOnce(tellsAtOnce_);
  transport_.askFormats(lifetime_.guard([this, request = requests_](OfferedFormats offered) {
    if (requests_ == request) formatsAnswered(std::move(offered));
  }));
}

void ClipboardFetch::ask(Step step, const std::string& name, std::size_t mostBytes) {
  transport_.askBytes(name, mostBytes, lifetime_.guard([this, step, request = requests_](FormatRead read) {
    if (requests_ != request) return;
    switch (step) {
      case Step::Hint:
        hintAnswered(std::move(read));
        return;
      case Step::Text:
        textAnswered(std::move(read));
        return;
      case Step::Keep:
        keptAnswered(std::move(read));
        return;
    }
  }));
}

void ClipboardFetch::formatsAnswered(OfferedFormats offered) {
  switch (offered.answer) {
    case Answer::Given:
      for (const std::string& name : offered.names) {
        building_.formats.push_back({name, std::nullopt, CarriesPlainText(name)});
      }
      textFormat_ = FindTextFormat(offered.names);
      break;
    case Answer::Refused:
      // No owner, or one too old to list its formats: asked for UTF-8 text straight away.
      textFormat_ = FindTextFormat(std::array{std::string_view("UTF8_STRING")});
      break;
    case Answer::TooLarge:
    case Answer::Failed:
      finish(Fetched::Failed(FailureOf(offered.answer, std::move(offered.failure))));
      return;
  }
  building_.hasText = textFormat_ != nullptr;
  if (!building_.hasText) {
    finish(Fetched::Of(std::move(building_)));
  } else if (Lists(offered.names, kPasswordManagerHint)) {
    ask(Step::Hint, kPasswordManagerHint, kMostHintBytes);
  } else {
    ask(Step::Text, std::string(textFormat_->name), kMostClipboardBytes);
  }
}

void ClipboardFetch::hintAnswered(FormatRead read) {
  if (read.answer == Answer::Failed) {
    finish(Fetched::Failed(std::move(read.failure)));
  } else if (read.answer == Answer::Given && read.bytes == kSecretMark) {
    building_.secret = true;
    finish(Fetched::Of(std::move(building_)));
  } else {
    // Refused, or longer than the mark: not a password manager's copy.
    ask(Step::Text, std::string(textFormat_->name), kMostClipboardBytes);
  }
}

void ClipboardFetch::textAnswered(FormatRead read) {
  switch (read.answer) {
    case Answer::Given:
      // The fetch is over once the text is decoded.
      DecodeOnWorker(worker_, std::move(read.bytes), textFormat_->encoding,
                     lifetime_.guard([this, request = requests_](std::optional<std::u16string> text) {
                       if (requests_ != request || !done_) return;
                       const Raised atOnce(tellsAtOnce_);
                       if (!text) {
                         finish(Fetched::Failed(std::u16string(texts::kTextTooLarge)));
                         return;
                       }
                       building_.text = std::move(*text);
                       finish(Fetched::Of(std::move(building_)));
                     }));
      return;
    case Answer::Refused:
      building_.hasText = false;
      finish(Fetched::Of(std::move(building_)));
      return;
    case Answer::TooLarge:
    case Answer::Failed:
      finish(Fetched::Failed(FailureOf(read.answer, std::move(read.failure))));
      return;
  }
}

void ClipboardFetch::keep(const std::vector<std::string>& names, std::size_t mostBytes,
                          std::function<void(KeptFormats)> done) {
  begin();
  keepDone_ = std::move(done);
  keepNames_ = names;
  keepIndex_ = 0;
  keepLeft_ = mostBytes;
  // A keeping asked for from inside the end of another asks on its own.
  keepAsking_ = false;
  const Raised atOnce(tellsAtOnce_);
  keepNext();
}

void ClipboardFetch::keepNext() {
  if (keepAsking_) {
    keepAnswered_ = true;
    return;
  }
  const Raised asking(keepAsking_);
  const std::uint64_t request = requests_;
  do {
    keepAnswered_ = false;
    if (keepIndex_ == keepNames_.size()) {
      finishKeep(std::exchange(kept_, KeptFormats{}));
      return;
    }
    ask(Step::Keep, keepNames_[keepIndex_], keepLeft_);
    // Answered at once, unless what was told meanwhile asked for something else.
  } while (keepAnswered_ && requests_ == request);
}

void ClipboardFetch::keptAnswered(FormatRead read) {
  switch (read.answer) {
    case Answer::Given:
      keepLeft_ -= read.bytes.size();
      kept_.formats.push_back({keepNames_[keepIndex_], std::move(read.bytes)});
      break;
    case Answer::Refused:
      // An owner may list a format it then does not give: kept without it.
      break;
    case Answer::TooLarge:
    case Answer::Failed:
      finishKeep(KeptFormats{.formats = {}, .lost = true});
      return;
  }
  ++keepIndex_;
  keepNext();
}

void ClipboardFetch::finish(Fetched fetched) {
  building_ = ClipboardSnapshot{};
  tell([done = std::exchange(done_, nullptr), fetched = std::make_shared<Fetched>(std::move(fetched))] {
    done(std::move(*fetched));
  });
}

void ClipboardFetch::finishKeep(KeptFormats kept) {
  keepNames_.clear();
  kept_ = KeptFormats{};
  tell([done = std::exchange(keepDone_, nullptr), kept = std::make_shared<KeptFormats>(std::move(kept))] {
    done(std::move(*kept));
  });
}

void ClipboardFetch::tell(std::function<void()> told) {
  if (tellsAtOnce_) {
    told();
    return;
  }
  transport_.later(lifetime_.guard([this, request = requests_, told = std::move(told)] {
    // A fetch or keeping asked for meanwhile replaces this one.
    if (requests_ == request) told();
  }));
}

}  // namespace zumaro
