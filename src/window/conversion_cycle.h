#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "window/clipboard.h"
#include "window/form.h"
#include "window/modal_boxes.h"
#include "window/worker.h"

namespace zumaro {

// Mirrors the clipboard's text into Text1, converts it to plain letters on request or when it
// starts with the automation prefix, and puts the saved original back.
//
// The walk is flat: one look at the clipboard for each change of its content, at most one
// conversion for each look, and nothing calls itself, whatever another program puts there.
//
// What is written (the folded text, or the original put back) is made on the worker, then
// written from the window's thread; meanwhile the window answers, and the cycle neither looks
// at the clipboard nor takes a command. A copy made meanwhile wins: the write is dropped.
class ConversionCycle {
 public:
  ConversionCycle(Clipboard& clipboard, Form& form, ModalBoxes& boxes, Worker& worker);

  // Timer1, the load and the clipboard's change notices. Text1 takes a new clipboard text,
  // cut of every leading prefix; a text that had the prefix is converted. A clipboard another
  // program holds is read again soon, a text on its way once it has come, and a clipboard that
  // cannot be read is told once and left alone until it changes.
  void tick() noexcept;

  // mnuZUMARO (Alt+K): restores the saved original when one is pending, else converts Text1.
  // A failure ends it and is shown in the "BOUTON CMD1" box. Ignored while the cycle runs, a
  // write is under way or one of its boxes is open.
  void command() noexcept;

  // True while a step met a clipboard that another program holds: the platform then ticks
  // every kBusyRetryMs, and the step's failure is told only after kBusyAttempts tries.
  bool waitingForClipboard() const { return busyAttempts_ > 0; }
  static constexpr int kBusyRetryMs = 100;
  static constexpr int kBusyAttempts = 20;

  // Text1 shows a long text's beginning, with texts::kTextCut after it, so that the window
  // stays quick (a text box takes seconds to lay out a paragraph of tens of thousands of
  // characters); the clipboard and the saved original are always whole. Text1 cannot be
  // edited then: Kill converts the whole text, never the part shown.
  static constexpr std::size_t kMostShownUnits = 8 * 1024;

 private:
  // A conversion or a restore, from the moment it is asked for until its text is written.
  struct WriteJob {
    bool restoring = false;
    // The user's text: what a conversion folds, what a restore writes.
    std::u16string original;
    std::u16string folded;
    std::unique_ptr<PreparedText> prepared;
    std::optional<std::u16string> failure;
    // The clipboard when the job began: a copy made since drops the job.
    std::uint64_t sequence = 0;
    bool ready = false;
    bool dropped = false;
    std::u16string_view text() const { return restoring ? original : folded; }
  };

  // Looks at a clipboard that changed; the body of tick().
  void look();
  // Converts `text` less its first `prefixLength` units.
  void convert(std::u16string text, std::size_t prefixLength);
  void restore();
  void startJob(bool restoring, std::u16string text, std::size_t prefixLength = 0);
  // Writes a job the worker is done with; a busy clipboard keeps it for the next tick.
  void finishJob() noexcept;
  void writeJob(WriteJob& job);
  // Writes `text` and makes sure the clipboard holds it: throws when it does not, and returns
  // false when that could not be read back. The state changes only after this, and keeps the
  // original saved whenever the write is not verified.
  bool write(std::u16string_view text, PreparedText* prepared);
  // The clipboard's text when it changed since it was last looked at and is neither missing
  // nor a secret; the change is then seen.
  std::optional<std::u16string> readNewText();
  // Mirrors a text copied since the clipboard was last looked at, cut of its prefixes.
  void mirrorNewText();
  // Mirrors `text` into Text1, as far as it shows.
  void show(std::u16string text);
  std::u16string takeTextToConvert();
  void refuse();
  // Any failure of `step` becomes the "BOUTON CMD1" box, shown once the step is over. Returns
  // false when the step met a busy clipboard and is to be tried again.
  template <typename Step>
  bool trapped(Step step);
  void showDueBox() noexcept;

  struct DueBox {
    std::u16string prompt;
    std::u16string_view title;
  };

  Clipboard& clipboard_;
  Form& form_;
  ModalBoxes& boxes_;
  Worker& worker_;
  std::shared_ptr<WriteJob> job_;
  Lifetime lifetime_;
  // The clipboard's sequence number when it was last looked at.
  std::optional<std::uint64_t> seenSequence_;
  // A clipboard the ticks could not read: they leave it alone until it changes. Text1 still
  // shows the text before it, so Kill reads it again rather than convert that text.
  std::optional<std::uint64_t> givenUpSequence_;
  // A clipboard busy for longer than kBusyAttempts: read again at the timer's pace only.
  std::optional<std::uint64_t> slowSequence_;
  // The whole text Text1 mirrors, and what it was given to show of it.
  std::u16string mirrored_;
  std::u16string shown_;
  bool text1ReadOnly_ = false;
  // The prefix alone, once refused: some platforms report an unchanged clipboard as new.
  std::optional<std::u16string> refusedText_;
  bool running_ = false;
  std::optional<DueBox> dueBox_;
  int busyAttempts_ = 0;
  bool commandPending_ = false;
  std::uint64_t pendingSequence_ = 0;
};

// The text with every automation prefix at its start cut off.
std::u16string_view WithoutPrefixes(std::u16string_view text);
// As much of a text as Text1 shows.
std::u16string_view ShownPart(std::u16string_view text);

}  // namespace zumaro
