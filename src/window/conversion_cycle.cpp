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

ConversionCycle::ConversionCycle(Clipboard& clipboard, Form& form, ModalBoxes& boxes, Worker& worker,
                                 Scheduler& scheduler)
    : clipboard_(clipboard), form_(form), boxes_(boxes), worker_(worker), scheduler_(scheduler) {
  clipboard_.onChange(lifetime_.guard([this] { drive(); }));
}

ConversionCycle::~ConversionCycle() {
  clipboard_.onChange(nullptr);
  scheduler_.cancel();
}

ConversionCycle::Phase ConversionCycle::phase() const {
  if (!job_) return Phase::Watching;
  return job_->ready && !job_->keeping ? Phase::Writing : Phase::Preparing;
}

void ConversionCycle::drive() noexcept {
  // The platform may report the cycle's own write while it is under way.
  if (running_ || aside_) return;
  if (phase() == Phase::Writing) finishJob();
  if (phase() == Phase::Watching) {
    if (command_ && clipboard_.sequence() != *command_) {
      // The user copied something else while the command waited for the clipboard.
      command_.reset();
      readTries_ = {};
    }
    if (!command_) {
      look();
    } else if (!boxes_.anyOpen()) {
      runCommand();
    }
  }
  scheduleRetry();
}

void ConversionCycle::command() noexcept {
  command_ = clipboard_.sequence();
  readTries_ = {};
  drive();
}

void ConversionCycle::standAside() noexcept {
  aside_ = true;
  seenWhenAside_ = watch_.seen == clipboard_.sequence();
}

void ConversionCycle::standBack() noexcept {
  aside_ = false;
  if (seenWhenAside_) watch_.seen = clipboard_.sequence();
}

void ConversionCycle::scheduleRetry() noexcept {
  try {
    if (readTries_.count > 0 || writeTries_.count > 0) {
      scheduler_.runAfter(kBusyRetryMs, lifetime_.guard([this] { drive(); }));
    } else {
      scheduler_.cancel();
    }
  } catch (...) {
    // Without a retry, the step is tried again at the next tick.
  }
}

void ConversionCycle::look() {
  {
    const RunningFlag running(running_);
    try {
      if (clipboard_.sequence() == watch_.givenUp) return;
      std::optional<std::u16string> newText = readNewText();
      readTries_ = {};
      if (!newText) return;
      std::u16string& text = *newText;
      const std::size_t prefixLength = text.size() - WithoutPrefixes(text).size();
      if (prefixLength == 0) {
        watch_.refusedText.reset();
        show(std::move(text));
      } else if (prefixLength == text.size()) {
        show({});
        // The prefix alone is refused once, however often the clipboard reports it.
        if (watch_.refusedText == text) return;
        watch_.refusedText = std::move(text);
        refuse();
      } else {
        // A prefixed text is always a new message to convert, even while an older one is pending.
        watch_.refusedText.reset();
        trapped(readTries_, [&] { convert(std::move(text), prefixLength); });
      }
    } catch (const ClipboardPending&) {
      // Read once it has come.
    } catch (const ClipboardBusy&) {
      // Read again soon, for a while, then only at the timer's pace until it can be read or
      // changes; a tick's read is never a failure to tell.
      if (clipboard_.sequence() != watch_.slow && readTries_.exhausted()) watch_.slow = clipboard_.sequence();
    } catch (...) {
      // Told once, and read again when the clipboard changes: reading it at every tick could
      // cost seconds each time.
      watch_.givenUp = clipboard_.sequence();
      dueBox_ = DueBox{FailureInHand(), MessageIcon::Critical, texts::kCommandFailureTitle};
    }
  }
  showDueBox();
}

void ConversionCycle::runCommand() {
  {
    const RunningFlag running(running_);
    const bool over = trapped(readTries_, [&] {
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
        // What the user typed into Text1 is converted as it stands; else the whole mirrored
        // text, whose other formats are kept for Unkill.
        const bool typed = text1Typed();
        convert(typed ? form_.text1() : std::move(mirror_.whole), 0, !typed);
      }
    });
    if (over) command_.reset();
  }
  showDueBox();
}

std::optional<std::u16string> ConversionCycle::readNewText() {
  const std::uint64_t sequence = clipboard_.sequence();
  if (sequence == watch_.seen) return std::nullopt;
  std::optional<std::u16string> text;
  if (clipboard_.hasText() && !clipboard_.isSecret()) text = clipboard_.text();
  watch_.seen = sequence;
  // Unkill would put the older original over what the user copied since.
  if (!form_.tag().empty() && isNewCopy(text)) letOriginalGo();
  return text;
}

bool ConversionCycle::isNewCopy(const std::optional<std::u16string>& text) {
  if (text) return !converted_.is(*text);
  // A secret or a picture is a copy; a clipboard emptied by its owner holds nothing to lose.
  return clipboard_.hasText() || !clipboard_.formats().empty();
}

void ConversionCycle::letOriginalGo() {
  form_.setTag({});
  form_.setCommandCaption(texts::kCaptionKill);
  kept_.reset();
  converted_.forget();
}

void ConversionCycle::mirrorNewText() {
  // A copy made since the last tick is what the user means, not what Text1 still shows.
  if (std::optional<std::u16string> text = readNewText()) {
    text->erase(0, text->size() - WithoutPrefixes(*text).size());
    show(std::move(*text));
  }
}

void ConversionCycle::show(std::u16string text) {
  mirror_.whole = std::move(text);
  std::u16string shown(ShownPart(mirror_.whole));
  const bool cut = shown.size() < mirror_.whole.size();
  if (cut) shown += texts::kTextCut;
  // Rewriting the same text would throw away the user's scroll position and selection.
  if (form_.text1() != shown) form_.setText1(shown);
  if (mirror_.readOnly != cut) {
    form_.setText1ReadOnly(cut);
    mirror_.readOnly = cut;
  }
  mirror_.shown = std::move(shown);
}

bool ConversionCycle::text1Typed() const { return !mirror_.readOnly && form_.text1() != mirror_.shown; }

void ConversionCycle::refuse() {
  dueBox_ =
      DueBox{std::u16string(texts::kNothingToConvertPrompt), MessageIcon::Critical, texts::kNothingToConvertTitle};
}

void ConversionCycle::showDueBox() noexcept {
  if (!dueBox_) return;
  const DueBox box = std::move(*dueBox_);
  dueBox_.reset();
  try {
    // Ticks go on while the box waits for its OK.
    boxes_.show(box.prompt, box.icon, box.title);
  } catch (...) {
    // Nothing is left to tell the user with.
  }
}

void ConversionCycle::convert(std::u16string text, std::size_t prefixLength, bool keepFormats) {
  if (text.size() == prefixLength) {
    show({});
    refuse();
    return;
  }
  startJob(false, std::move(text), prefixLength);
  if (!keepFormats) return;
  const std::shared_ptr<WriteJob> job = job_;
  const auto kept = [this, job](KeptFormats formats) {
    job->kept = std::make_shared<const KeptFormats>(std::move(formats));
    job->keeping = false;
    if (job == job_) drive();
  };
  job->keeping = true;
  try {
    clipboard_.keepFormatsBesideText(lifetime_.guard(kept));
  } catch (...) {
    // The text is converted all the same; Unkill tells that its formatting is lost.
    kept(KeptFormats{.formats = {}, .lost = true});
  }
}

void ConversionCycle::restore() {
  startJob(true, form_.tag());
  job_->kept = kept_;
}

void ConversionCycle::startJob(bool restoring, std::u16string text, std::size_t prefixLength) {
  auto job = std::make_shared<WriteJob>();
  job->restoring = restoring;
  job->original = std::move(text);
  job->sequence = clipboard_.sequence();
  worker_.run(
      [job, prefixLength, folding = folding_, prepare = clipboard_.preparer()] {
        try {
          // Cut here: moving a long text's every character is not for the window's thread.
          job->original.erase(0, prefixLength);
          if (!job->restoring) job->folded = StripAccents(job->original, folding);
          job->prepared = prepare(job->text());
        } catch (...) {
          job->failure = FailureInHand();
        }
      },
      lifetime_.guard([this, job] {
        job->ready = true;
        if (job == job_) drive();
      }));
  job_ = std::move(job);
}

void ConversionCycle::finishJob() {
  {
    const RunningFlag running(running_);
    WriteJob& job = *job_;
    if (trapped(writeTries_, [&] { writeJob(job); })) {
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
    // Unverified, the original stays saved too, with its formats: the next command writes it
    // again.
    if (write(job.original, *job.prepared, job.kept ? job.kept->formats : std::vector<FormatBytes>{})) {
      if (job.kept && job.kept->lost) {
        dueBox_ = DueBox{std::u16string(texts::kFormattingLost), MessageIcon::Information, texts::kApplicationTitle};
      }
      letOriginalGo();
    }
    show(std::move(job.original));
    return;
  }
  write(job.folded, *job.prepared);
  converted_.remember(job.folded);
  form_.setTag(std::move(job.original));
  kept_ = std::move(job.kept);
  form_.setCommandCaption(texts::kCaptionUnkill);
  show(std::move(job.folded));
}

bool ConversionCycle::write(std::u16string_view text, PreparedText& prepared, const std::vector<FormatBytes>& beside) {
  clipboard_.replacePreparedText(text, prepared, beside);
  // Read before the check, so that a copy made after it is never taken for this write.
  const std::uint64_t written = clipboard_.sequence();
  // A system may refuse the write without saying so: the clipboard then holds the old text.
  const std::optional<bool> holds = clipboard_.holds(text);
  if (holds == false) throw Failure(std::u16string(texts::kWriteRefused));
  // When that cannot be told, the clipboard may hold another program's copy already: it is
  // looked at again.
  if (holds) watch_.seen = written;
  return holds.has_value();
}

template <typename Step>
bool ConversionCycle::trapped(BusyTries& tries, Step step) {
  std::u16string description;
  try {
    step();
    tries = {};
    return true;
  } catch (const ClipboardPending&) {
    return false;
  } catch (const ClipboardBusy& busy) {
    if (!tries.exhausted()) return false;
    description = std::u16string(texts::kClipboardBusy) + busy.description();
  } catch (...) {
    description = FailureInHand();
  }
  dueBox_ = DueBox{std::move(description), MessageIcon::Critical, texts::kCommandFailureTitle};
  return true;
}

}  // namespace zumaro
