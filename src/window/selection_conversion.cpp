#include "window/selection_conversion.h"

#include <utility>

#include "folding/strip_accents.h"
#include "window/clipboard.h"
#include "window/failure.h"
#include "window/remote_keyboard.h"
#include "window/texts.h"

namespace zumaro {

SelectionConversion::SelectionConversion(ClipboardAdapter& clipboard, FocusedProgram& program, ConversionCycle& cycle,
                                         Worker& worker, Scheduler& scheduler)
    : clipboard_(clipboard), program_(program), cycle_(cycle), worker_(worker), scheduler_(scheduler) {}

SelectionConversion::~SelectionConversion() {
  scheduler_.cancel();
  if (running() && step_ != Step::Preparing) {
    program_.withdraw();
    cycle_.standBack();
  }
}

template <typename Callback>
auto SelectionConversion::within(Callback callback) {
  return lifetime_.guard([this, run = run_, step = step_, callback = std::move(callback)](auto&&... arguments) {
    if (run == run_ && step == step_) callback(std::forward<decltype(arguments)>(arguments)...);
  });
}

void SelectionConversion::after(int delayMs, void (SelectionConversion::*step)()) {
  scheduler_.runAfter(delayMs, within([this, step] { (this->*step)(); }));
}

void SelectionConversion::start() {
  if (running()) return;
  ++run_;
  saved_.clear();
  folded_.clear();
  step_ = Step::Preparing;
  // The user may leave the desktop's question unanswered: Kill waits meanwhile, so not for ever.
  scheduler_.runAfter(kMostPrepareWaitMs,
                      within([this] { prepared(KeyboardNotLentText(texts::kKeyboardNotAnswered)); }));
  program_.prepareKeys(within([this](std::optional<std::u16string> problem) { prepared(std::move(problem)); }));
}

void SelectionConversion::prepared(std::optional<std::u16string> problem) {
  scheduler_.cancel();
  if (problem) {
    step_ = Step::Idle;
    ++run_;
    program_.tell(*problem);
    return;
  }
  // Copies the user makes while the desktop asks are the user's own: the cycle stands aside only
  // from here.
  cycle_.standAside();
  step_ = Step::Releasing;
  waitedMs_ = 0;
  waitForKeys();
}

void SelectionConversion::waitForKeys() {
  if (program_.keysHeld()) {
    if (waitedMs_ < kMostKeyWaitMs) {
      waitedMs_ += kPollMs;
      after(kPollMs, &SelectionConversion::waitForKeys);
      return;
    }
    // Keys the copy or paste key would be read with: Super+Ctrl+Insert is no copy key.
    program_.releaseHeldKeys();
  }
  step_ = Step::Saving;
  attempts_ = 0;
  save();
}

void SelectionConversion::save() {
  savedAt_ = clipboard_.sequence();
  clipboard_.fetch(within([this](Fetched fetched) { saved(std::move(fetched)); }));
}

void SelectionConversion::saved(Fetched fetched) {
  if (fetched.busy && retry(&SelectionConversion::save)) return;
  if (!fetched.snapshot) {
    end(std::u16string(texts::kClipboardNotKept) + fetched.failure);
    return;
  }
  // A password manager's secret is neither read nor given back: the clipboard is left empty.
  if (fetched.snapshot->secret || fetched.snapshot->formats.empty()) {
    copy();
    return;
  }
  std::vector<std::string> names;
  for (const ClipboardFormat& format : fetched.snapshot->formats) names.push_back(format.name);
  try {
    clipboard_.keep(names, Clipboard::kMostKeptBytes,
                    within([this](KeptFormats formats) { kept(std::move(formats)); }));
  } catch (const Failure& failure) {
    end(std::u16string(texts::kClipboardNotKept) + failure.description());
  }
}

void SelectionConversion::kept(KeptFormats formats) {
  // A copy made while the formats were read: what they belong to is no longer known.
  if (clipboard_.sequence() != savedAt_ && retry(&SelectionConversion::save)) return;
  if (formats.lost || clipboard_.sequence() != savedAt_) {
    end(std::u16string(texts::kClipboardNotKept) + std::u16string(texts::kClipboardTooLarge));
    return;
  }
  saved_ = std::move(formats.formats);
  copy();
}

void SelectionConversion::copy() {
  step_ = Step::Copying;
  attempts_ = 0;
  std::optional<std::u16string> own = program_.ownSelection();
  if (own && !own->empty()) {
    fold(std::move(*own));
    return;
  }
  copyFrom_ = clipboard_.sequence();
  if (!sendCopyKey()) return;
  waitedMs_ = 0;
  waitForCopy();
}

void SelectionConversion::waitForCopy() {
  if (clipboard_.sequence() != copyFrom_) {
    readCopy();
  } else if (waitedMs_ < kMostCopyWaitMs) {
    waitedMs_ += kPollMs;
    // Where the keys the user still holds cannot be seen (GNOME's Wayland windows), the copy key
    // read with them copies nothing: sent again now and then, it copies once they are let go.
    if (program_.heldKeysUnseen() && waitedMs_ % kCopyAgainMs == 0 && waitedMs_ < kMostCopyWaitMs && !sendCopyKey()) {
      return;
    }
    after(kPollMs, &SelectionConversion::waitForCopy);
  } else {
    // The program copied nothing: nothing is selected there.
    end(std::u16string(texts::kNothingSelected));
  }
}

bool SelectionConversion::sendCopyKey() {
  try {
    program_.sendCopyKey();
    return true;
  } catch (const Failure& failure) {
    end(failure.description());
    return false;
  }
}

void SelectionConversion::readCopy() {
  clipboard_.fetch(within([this](Fetched fetched) { copied(std::move(fetched)); }));
}

void SelectionConversion::copied(Fetched fetched) {
  if (fetched.busy && retry(&SelectionConversion::readCopy)) return;
  const ClipboardSnapshot* copy = fetched.snapshot ? &*fetched.snapshot : nullptr;
  if (copy == nullptr) {
    giveBack(std::move(fetched.failure));
    return;
  }
  // A picture alone, or a secret: nothing of it is pasted.
  if (!copy->hasText || copy->secret || copy->text.empty()) {
    giveBack(std::u16string(texts::kNothingSelected));
    return;
  }
  fold(std::move(fetched.snapshot->text));
}

void SelectionConversion::fold(std::u16string text) {
  step_ = Step::Folding;
  auto job = std::make_shared<std::u16string>(std::move(text));
  worker_.run([job, folding = cycle_.folding()] { *job = StripAccents(*job, folding); }, within([this, job] {
                folded_ = std::move(*job);
                paste();
              }));
}

void SelectionConversion::paste() {
  step_ = Step::Pasting;
  try {
    program_.offer(folded_, within([this] { giveBack(); }));
  } catch (const Failure& failure) {
    giveBack(failure.description());
    return;
  }
  try {
    program_.sendPasteKey();
  } catch (const Failure& failure) {
    giveBack(failure.description());
    return;
  }
  // A program that never reads it: the clipboard is given back all the same.
  scheduler_.runAfter(kMostPasteWaitMs, within([this] { giveBack(); }));
}

void SelectionConversion::giveBack(std::optional<std::u16string> told) {
  program_.withdraw();
  told_ = std::move(told);
  attempts_ = 0;
  writeBack();
}

void SelectionConversion::writeBack() {
  try {
    clipboard_.writeFormats(saved_);
  } catch (const ClipboardBusy&) {
    if (retry(&SelectionConversion::writeBack)) return;
    told_ = std::u16string(texts::kClipboardNotGivenBack) + std::u16string(texts::kClipboardBusy);
  } catch (const Failure& failure) {
    told_ = std::u16string(texts::kClipboardNotGivenBack) + failure.description();
  }
  end(std::exchange(told_, std::nullopt));
}

bool SelectionConversion::retry(void (SelectionConversion::*step)()) {
  if (++attempts_ >= kClipboardAttempts) return false;
  after(kClipboardRetryMs, step);
  return true;
}

void SelectionConversion::end(std::optional<std::u16string> told) {
  scheduler_.cancel();
  step_ = Step::Idle;
  ++run_;
  saved_.clear();
  folded_.clear();
  cycle_.standBack();
  if (told) program_.tell(*told);
}

}  // namespace zumaro
