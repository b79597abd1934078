#include "window/conversion_cycle.h"

#include <string_view>

#include "folding/strip_accents.h"
#include "window/ascii.h"
#include "window/failure.h"
#include "window/texts.h"

namespace zumaro {
namespace {

// Marks the cycle as running for as long as it lives; nested runs leave it set.
class RunningFlag {
 public:
  explicit RunningFlag(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~RunningFlag() { flag_ = before_; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

 private:
  bool& flag_;
  bool before_;
};

}  // namespace

ConversionCycle::ConversionCycle(Clipboard& clipboard, Form& form, ModalBoxes& boxes)
    : clipboard_(clipboard), form_(form), boxes_(boxes) {}

void ConversionCycle::scheduledTick() noexcept {
  if (boxes_.anyOpen() || running_) return;
  try {
    tick();
  } catch (...) {
    // Another program may hold the clipboard for a moment: the next tick reads it again.
  }
}

void ConversionCycle::tick() {
  const RunningFlag running(running_);
  if (!clipboard_.hasText()) {
    refusedText_.reset();
    return;
  }
  if (clipboard_.isSecret()) return;

  const std::u16string text = clipboard_.text();
  const std::u16string_view whole = text;
  const bool prefixed = whole.starts_with(texts::kAutomationPrefix);
  const std::u16string_view shown = prefixed ? whole.substr(texts::kAutomationPrefix.size()) : whole;
  // Rewriting the same text would throw away the user's scroll position and selection.
  if (form_.text1() != shown) form_.setText1(shown);

  if (!prefixed) {
    refusedText_.reset();
    return;
  }
  if (refusedText_ == text) return;
  // A prefixed text is always a new message to convert, even while an older one is pending.
  trapped([&] {
    if (!convert()) {
      refusedText_ = text;
      return;
    }
    tick();
  });
}

void ConversionCycle::command() {
  // A platform may deliver the command again from inside one of the cycle's boxes.
  if (boxes_.anyOpen() || running_) return;
  const RunningFlag running(running_);
  trapped([&] {
    if (!form_.tag().empty()) {
      restore();
    } else if (!convert()) {
      return;
    }
    tick();
  });
}

bool ConversionCycle::convert() {
  const std::u16string original = form_.text1();
  if (original.empty()) {
    boxes_.show(texts::kNothingToConvertPrompt, MessageIcon::Critical, texts::kNothingToConvertTitle);
    return false;
  }
  // Folded before the clipboard is touched, so a failure here leaves the user's text in place.
  const std::u16string folded = StripAccents(original);
  form_.setTag(original);
  clipboard_.replaceText(folded);
  form_.setCommandCaption(texts::kCaptionUnkill);
  return true;
}

void ConversionCycle::restore() {
  clipboard_.replaceText(form_.tag());
  form_.setTag({});
  form_.setCommandCaption(texts::kCaptionKill);
}

template <typename Step>
void ConversionCycle::trapped(Step step) {
  std::u16string description;
  try {
    step();
    return;
  } catch (const Failure& failure) {
    description = failure.description();
  } catch (const std::exception& failure) {
    description = FromAscii(failure.what());
  } catch (...) {
    description = texts::kUnknownFailure;
  }
  boxes_.show(description, MessageIcon::Critical, texts::kCommandFailureTitle);
}

}  // namespace zumaro
