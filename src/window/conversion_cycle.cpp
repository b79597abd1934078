#include "window/conversion_cycle.h"

#include "folding/strip_accents.h"
#include "window/ascii.h"
#include "window/failure.h"
#include "window/texts.h"

namespace zumaro {
namespace {

// Marks the cycle as running for as long as it lives.
class RunningFlag {
 public:
  explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~RunningFlag() { flag_ = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

std::u16string_view WithoutPrefixes(std::u16string_view text) {
  while (text.starts_with(texts::kAutomationPrefix)) text.remove_prefix(texts::kAutomationPrefix.size());
  return text;
}

ConversionCycle::ConversionCycle(Clipboard& clipboard, Form& form, ModalBoxes& boxes)
    : clipboard_(clipboard), form_(form), boxes_(boxes) {}

void ConversionCycle::tick() noexcept {
  // The platform may report the cycle's own write while it is under way.
  if (running_) return;
  if (commandPending_) {
    command();
    return;
  }
  {
    const RunningFlag running(running_);
    const std::optional<std::uint64_t> seenBefore = seenSequence_;
    try {
      const std::uint64_t sequence = clipboard_.sequence();
      if (sequence == seenSequence_) return;
      if (!clipboard_.hasText() || clipboard_.isSecret()) {
        seenSequence_ = sequence;
        return;
      }
      const std::u16string text = clipboard_.text();
      seenSequence_ = sequence;
      const std::u16string_view cut = WithoutPrefixes(text);
      // Rewriting the same text would throw away the user's scroll position and selection.
      if (form_.text1() != cut) form_.setText1(cut);
      const bool prefixed = cut.size() != text.size();
      // A prefix with nothing after it is refused once, however often the clipboard reports it.
      if (prefixed && cut.empty() && refusedText_ == text) return;
      refusedText_.reset();
      if (prefixed && cut.empty()) refusedText_ = text;
      // A prefixed text is always a new message to convert, even while an older one is pending.
      if (prefixed && !trapped([&] { convert(std::u16string(cut)); })) seenSequence_ = seenBefore;
    } catch (const ClipboardBusy&) {
      // Read again soon, for a while, then at the ticks: a tick's read is never a failure to tell.
      if (++busyAttempts_ >= kBusyAttempts) busyAttempts_ = 0;
    } catch (...) {
      // The next tick reads it again.
    }
  }
  showDueBox();
}

void ConversionCycle::command() noexcept {
  // A platform may deliver the command again from inside one of the cycle's boxes.
  if (boxes_.anyOpen() || running_) return;
  commandPending_ = false;
  {
    const RunningFlag running(running_);
    commandPending_ = !trapped([&] {
      if (!form_.tag().empty()) {
        restore();
      } else if (!clipboard_.hasText() || clipboard_.isSecret()) {
        // A picture, nothing, or a password manager's secret: nothing of the user's is replaced.
        refuse();
      } else {
        convert(form_.text1());
      }
    });
  }
  showDueBox();
}

void ConversionCycle::refuse() {
  dueBox_ = DueBox{std::u16string(texts::kNothingToConvertPrompt), texts::kNothingToConvertTitle};
}

void ConversionCycle::showDueBox() noexcept {
  if (!dueBox_) return;
  const DueBox box = std::move(*dueBox_);
  dueBox_.reset();
  try {
    // Ticks go on while the box waits for its OK.
    boxes_.show(box.prompt, MessageIcon::Critical, box.title);
  } catch (...) {
    // Nothing is left to tell the user with.
  }
}

void ConversionCycle::convert(const std::u16string& original) {
  if (original.empty()) {
    refuse();
    return;
  }
  const std::u16string folded = StripAccents(original);
  write(folded);
  form_.setTag(original);
  form_.setCommandCaption(texts::kCaptionUnkill);
  form_.setText1(folded);
}

void ConversionCycle::restore() {
  const std::u16string original = form_.tag();
  write(original);
  form_.setTag({});
  form_.setCommandCaption(texts::kCaptionKill);
  form_.setText1(original);
}

void ConversionCycle::write(std::u16string_view text) {
  clipboard_.replaceText(text);
  // A system may refuse the write without saying so: the clipboard then holds the old text.
  // When it cannot be read back, the write counts as done, so that the original stays saved.
  bool refused = false;
  try {
    refused = !clipboard_.hasText() || clipboard_.text() != text;
  } catch (...) {
  }
  if (refused) throw Failure(std::u16string(texts::kWriteRefused));
  seenSequence_ = clipboard_.sequence();
}

template <typename Step>
bool ConversionCycle::trapped(Step step) {
  std::u16string description;
  try {
    step();
    busyAttempts_ = 0;
    return true;
  } catch (const ClipboardBusy& busy) {
    if (++busyAttempts_ < kBusyAttempts) return false;
    busyAttempts_ = 0;
    description = std::u16string(texts::kClipboardBusy) + busy.description();
  } catch (const Failure& failure) {
    description = failure.description();
  } catch (const std::exception& failure) {
    description = FromAscii(failure.what());
  } catch (...) {
    description = texts::kUnknownFailure;
  }
  dueBox_ = DueBox{std::move(description), texts::kCommandFailureTitle};
  return true;
}

}  // namespace zumaro
