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

// What the user is told of the exception being handled.
std::u16string FailureInHand() {
  try {
    throw;
  } catch (const Failure& failure) {
    return failure.description();
  } catch (const std::exception& failure) {
    return FromAscii(failure.what());
  } catch (...) {
    return std::u16string(texts::kUnknownFailure);
  }
}

}  // namespace

std::u16string_view ShownPart(std::u16string_view text) {
  if (text.size() <= ConversionCycle::kMostShownUnits) return text;
  std::size_t end = ConversionCycle::kMostShownUnits;
  // Never half a character: a high surrogate waits for its pair.
  if (text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
  return text.substr(0, end);
}

std::u16string_view WithoutPrefixes(std::u16string_view text) {
  while (text.starts_with(texts::kAutomationPrefix)) text.remove_prefix(texts::kAutomationPrefix.size());
  return text;
}

ConversionCycle::ConversionCycle(Clipboard& clipboard, Form& form, ModalBoxes& boxes, Worker& worker)
    : clipboard_(clipboard), form_(form), boxes_(boxes), worker_(worker) {}

void ConversionCycle::tick() noexcept {
  // The platform may report the cycle's own write while it is under way.
  if (running_) return;
  if (job_ && job_->ready) finishJob();
  // Still on the worker, or waiting for a busy clipboard.
  if (job_) return;
  look();
  // A worker may be done at once.
  if (job_ && job_->ready) finishJob();
}

void ConversionCycle::look() {
  if (commandPending_) {
    // A command waits for the clipboard it was given; a copy made meanwhile cancels it.
    if (clipboard_.sequence() == pendingSequence_) {
      command();
      return;
    }
    commandPending_ = false;
    busyAttempts_ = 0;
  }
  {
    const RunningFlag running(running_);
    try {
      if (clipboard_.sequence() == givenUpSequence_) return;
      std::optional<std::u16string> newText = readNewText();
      if (!newText) return;
      std::u16string& text = *newText;
      const std::size_t prefixLength = text.size() - WithoutPrefixes(text).size();
      if (prefixLength == 0) {
        refusedText_.reset();
        show(std::move(text));
      } else if (prefixLength == text.size()) {
        show({});
        // The prefix alone is refused once, however often the clipboard reports it.
        if (refusedText_ == text) return;
        refusedText_ = std::move(text);
        refuse();
      } else {
        // A prefixed text is always a new message to convert, even while an older one is pending.
        refusedText_.reset();
        trapped([&] { convert(std::move(text), prefixLength); });
      }
    } catch (const ClipboardPending&) {
      // Read once it has come.
    } catch (const ClipboardBusy&) {
      // Read again soon, for a while, then only at the timer's pace until it can be read or
      // changes; a tick's read is never a failure to tell.
      if (clipboard_.sequence() != slowSequence_ && ++busyAttempts_ >= kBusyAttempts) {
        busyAttempts_ = 0;
        slowSequence_ = clipboard_.sequence();
      }
    } catch (...) {
      // Told once, and read again when the clipboard changes: reading it at every tick could
      // cost seconds each time.
      givenUpSequence_ = clipboard_.sequence();
      dueBox_ = DueBox{FailureInHand(), texts::kCommandFailureTitle};
    }
  }
  showDueBox();
}

void ConversionCycle::command() noexcept {
  // A platform may deliver the command again from inside one of the cycle's boxes.
  if (boxes_.anyOpen() || running_ || job_) return;
  commandPending_ = false;
  {
    const RunningFlag running(running_);
    pendingSequence_ = clipboard_.sequence();
    commandPending_ = !trapped([&] {
      mirrorNewText();
      if (clipboard_.hasText() && clipboard_.isSecret()) {
        // A password manager's secret is never replaced, not even by the saved original.
        refuse();
      } else if (!form_.tag().empty()) {
        restore();
      } else if (!clipboard_.hasText()) {
        // A picture, or nothing: nothing of the user's is replaced.
        refuse();
      } else {
        convert(takeTextToConvert(), 0);
      }
    });
  }
  showDueBox();
  if (job_ && job_->ready) finishJob();
}

std::optional<std::u16string> ConversionCycle::readNewText() {
  const std::uint64_t sequence = clipboard_.sequence();
  if (sequence == seenSequence_) return std::nullopt;
  std::optional<std::u16string> text;
  if (clipboard_.hasText() && !clipboard_.isSecret()) text = clipboard_.text();
  seenSequence_ = sequence;
  return text;
}

void ConversionCycle::mirrorNewText() {
  // A copy made since the last tick is what the user means, not what Text1 still shows.
  if (std::optional<std::u16string> text = readNewText()) {
    text->erase(0, text->size() - WithoutPrefixes(*text).size());
    show(std::move(*text));
  }
}

void ConversionCycle::show(std::u16string text) {
  mirrored_ = std::move(text);
  std::u16string shown(ShownPart(mirrored_));
  const bool cut = shown.size() < mirrored_.size();
  if (cut) shown += texts::kTextCut;
  // Rewriting the same text would throw away the user's scroll position and selection.
  if (form_.text1() != shown) form_.setText1(shown);
  if (text1ReadOnly_ != cut) {
    form_.setText1ReadOnly(cut);
    text1ReadOnly_ = cut;
  }
  shown_ = std::move(shown);
}

std::u16string ConversionCycle::takeTextToConvert() {
  // What the user typed into Text1 is converted as it stands; else the whole mirrored text,
  // which the conversion shows again.
  std::u16string text1 = form_.text1();
  return text1 == shown_ || text1ReadOnly_ ? std::move(mirrored_) : text1;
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

void ConversionCycle::convert(std::u16string text, std::size_t prefixLength) {
  if (text.size() == prefixLength) {
    show({});
    refuse();
    return;
  }
  startJob(false, std::move(text), prefixLength);
}

void ConversionCycle::restore() { startJob(true, form_.tag()); }

void ConversionCycle::startJob(bool restoring, std::u16string text, std::size_t prefixLength) {
  auto job = std::make_shared<WriteJob>();
  job->restoring = restoring;
  job->original = std::move(text);
  job->sequence = clipboard_.sequence();
  worker_.run(
      [job, prefixLength, prepare = clipboard_.preparer()] {
        try {
          // Cut here: moving a long text's every character is not for the window's thread.
          job->original.erase(0, prefixLength);
          if (!job->restoring) job->folded = StripAccents(job->original);
          if (prepare) job->prepared = prepare(job->text());
        } catch (...) {
          job->failure = FailureInHand();
        }
      },
      lifetime_.guard([this, job] {
        job->ready = true;
        // Done at once, the step that began the job writes it once it is over.
        if (job == job_ && !running_) tick();
      }));
  job_ = std::move(job);
}

void ConversionCycle::finishJob() noexcept {
  {
    const RunningFlag running(running_);
    WriteJob& job = *job_;
    if (trapped([&] { writeJob(job); })) {
      // A conversion that failed leaves Text1 showing what the clipboard still holds.
      if (!job.restoring && !job.dropped && !job.original.empty()) show(std::move(job.original));
      job_.reset();
    }
  }
  showDueBox();
}

void ConversionCycle::writeJob(WriteJob& job) {
  if (clipboard_.sequence() != job.sequence) {
    // The user copied something else meanwhile: that stays, and is looked at next.
    job.dropped = true;
    return;
  }
  if (job.failure) throw Failure(*job.failure);
  if (job.restoring) {
    // Unverified, the original stays saved too: the next command writes it again.
    if (write(job.original, job.prepared.get())) {
      form_.setTag({});
      form_.setCommandCaption(texts::kCaptionKill);
    }
    show(std::move(job.original));
    return;
  }
  write(job.folded, job.prepared.get());
  form_.setTag(std::move(job.original));
  form_.setCommandCaption(texts::kCaptionUnkill);
  show(std::move(job.folded));
}

bool ConversionCycle::write(std::u16string_view text, PreparedText* prepared) {
  if (prepared != nullptr) {
    clipboard_.replacePreparedText(text, *prepared);
  } else {
    clipboard_.replaceText(text);
  }
  // A system may refuse the write without saying so: the clipboard then holds the old text.
  std::optional<bool> holds;
  try {
    holds = clipboard_.holds(text);
  } catch (...) {
    // Busy right after the write: whether it took is not known.
  }
  if (holds == false) throw Failure(std::u16string(texts::kWriteRefused));
  seenSequence_ = clipboard_.sequence();
  return holds.has_value();
}

template <typename Step>
bool ConversionCycle::trapped(Step step) {
  std::u16string description;
  try {
    step();
    busyAttempts_ = 0;
    return true;
  } catch (const ClipboardPending&) {
    return false;
  } catch (const ClipboardBusy& busy) {
    if (++busyAttempts_ < kBusyAttempts) return false;
    busyAttempts_ = 0;
    description = std::u16string(texts::kClipboardBusy) + busy.description();
  } catch (...) {
    description = FailureInHand();
  }
  dueBox_ = DueBox{std::move(description), texts::kCommandFailureTitle};
  return true;
}

}  // namespace zumaro
