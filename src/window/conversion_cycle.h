#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "folding/strip_accents.h"
#include "window/clipboard.h"
#include "window/form.h"
#include "window/modal_boxes.h"
#include "window/scheduler.h"
#include "window/worker.h"
#include "window/written_text.h"

namespace zumaro {

// Mirrors the clipboard's text into Text1, converts it to plain letters on request or when it
// starts with the automation prefix, and puts the saved original back.
//
// How control flows: every entry (Timer1, the load, the clipboard's change notices, a command,
// the worker's end, a retry) runs one driver, drive(), and nothing else. The driver acts on the
// phase the cycle is in:
//   Watching   looks at the clipboard once for each change of its content, or runs the command
//              that was asked for; either may start a job,
//   Preparing  the job's text (folded, encoded for the clipboard) is made on the worker, and a
//              Kill of the clipboard's own text keeps its other formats meanwhile; the cycle
//              neither looks nor takes a command,
//   Writing    the job's text is written, and the cycle watches again.
// A step that meets a clipboard another program holds is tried again by the driver itself,
// every kBusyRetryMs through the Scheduler, for kBusyAttempts tries. Nothing calls itself,
// whatever another program puts on the clipboard, and a copy made while a job is under way wins:
// the write is dropped.
class ConversionCycle {
 public:
  ConversionCycle(Clipboard& clipboard, Form& form, ModalBoxes& boxes, Worker& worker, Scheduler& scheduler);
  ~ConversionCycle();
  ConversionCycle(const ConversionCycle&) = delete;
  ConversionCycle& operator=(const ConversionCycle&) = delete;

  // Timer1, the load and the clipboard's change notices. Text1 takes a new clipboard text,
  // cut of every leading prefix; a text that had the prefix is converted. A clipboard another
  // program holds is read again soon, a text on its way once it has come, and a clipboard that
  // cannot be read is told once and left alone until it changes.
  void tick() noexcept { drive(); }

  // mnuZUMARO (Alt+K): restores the saved original when one is pending, else converts Text1.
  // A failure ends it and is shown in the "BOUTON CMD1" box. Asked only by the door
  // (RequestDoor), which decides when a command is taken: never while busy().
  void command() noexcept;
  // How the next conversion folds its text: the accent table alone, or mail-safe ASCII besides.
  // A conversion already under way keeps the folding it began with.
  void setFolding(Folding folding) noexcept { folding_ = folding; }
  Folding folding() const noexcept { return folding_; }

  // A job is under way, or a step is running and the platform delivers an entry from inside it.
  bool busy() const noexcept { return running_ || phase() != Phase::Watching; }

  // The focused program's selection is being converted in place (SelectionConversion): until
  // standBack(), the cycle neither looks at the clipboard nor takes its changes (the copy, the
  // folded text, the clipboard given back) for copies of the user's, and Unkill's state stays.
  void standAside() noexcept;
  // What the clipboard holds now counts as seen, when what it held at standAside() had been.
  void standBack() noexcept;

  static constexpr int kBusyRetryMs = 100;
  static constexpr int kBusyAttempts = 20;

  // Text1 shows a long text's beginning, with texts::kTextCut after it, so that the window
  // stays quick (a text box takes seconds to lay out a paragraph of tens of thousands of
  // characters); the clipboard and the saved original are always whole. Text1 cannot be
  // edited then: Kill converts the whole text, never the part shown.
  static constexpr std::size_t kMostShownUnits = 8 * 1024;

 private:
  enum class Phase { Watching, Preparing, Writing };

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
    // The worker is done with it.
    bool ready = false;
    // A conversion of the clipboard's own text keeps the formats beside it, read meanwhile; a
    // restore puts them back.
    bool keeping = false;
    std::shared_ptr<const KeptFormats> kept;
    bool dropped = false;
    std::u16string_view text() const { return restoring ? original : folded; }
  };

  // What the ticks have made of the clipboard's changes, by sequence number.
  struct Watch {
    // When it was last looked at.
    std::optional<std::uint64_t> seen;
    // A clipboard the ticks could not read: they leave it alone until it changes. Text1 still
    // shows the text before it, so Kill reads it again rather than convert that text.
    std::optional<std::uint64_t> givenUp;
    // A clipboard busy for longer than kBusyAttempts: read again at the timer's pace only.
    std::optional<std::uint64_t> slow;
    // The prefix alone, once refused: some platforms report an unchanged clipboard as new.
    std::optional<std::u16string> refusedText;
  };

  // The whole text Text1 mirrors, and what it was given to show of it.
  struct Mirror {
    std::u16string whole;
    std::u16string shown;
    bool readOnly = false;
  };

  // The tries of one kind of step on a clipboard another program holds.
  struct BusyTries {
    int count = 0;
    // Counts one more; true once there were kBusyAttempts, and starts again from none.
    bool exhausted() {
      if (++count < kBusyAttempts) return false;
      count = 0;
      return true;
    }
  };

  struct DueBox {
    std::u16string prompt;
    MessageIcon icon;
    std::u16string_view title;
  };

  Phase phase() const;
  // The one entry: carries on from the phase the cycle is in.
  void drive() noexcept;
  // Looks at a clipboard that changed.
  void look();
  // The command asked for, once its clipboard can be read.
  void runCommand();
  // Converts `text` less its first `prefixLength` units; with `keepFormats`, the clipboard's
  // formats beside the text are kept for Unkill.
  void convert(std::u16string text, std::size_t prefixLength, bool keepFormats = false);
  void restore();
  void startJob(bool restoring, std::u16string text, std::size_t prefixLength = 0);
  // Writes a job the worker is done with; a busy clipboard keeps it for the next try.
  void finishJob();
  void writeJob(WriteJob& job);
  // Writes `text` and makes sure the clipboard holds it: throws when it does not, and returns
  // false when that could not be read back. The state changes only after this, and keeps the
  // original saved whenever the write is not verified.
  bool write(std::u16string_view text, PreparedText& prepared, const std::vector<FormatBytes>& beside = {});
  // The clipboard's text when it changed since it was last looked at and is neither missing
  // nor a secret; the change is then seen. Another program's copy lets the saved original go.
  std::optional<std::u16string> readNewText();
  // True when a change holds what another program copied, rather than the converted text again
  // (Zumaro's own write seen late, a clipboard manager taking it over) or nothing at all.
  bool isNewCopy(const std::optional<std::u16string>& text);
  // Ends a pending conversion: the next command converts.
  void letOriginalGo();
  // Mirrors a text copied since the clipboard was last looked at, cut of its prefixes.
  void mirrorNewText();
  // Mirrors `text` into Text1, as far as it shows.
  void show(std::u16string text);
  // Text1 no longer shows what the cycle put there: the user typed into it.
  bool text1Typed() const;
  void refuse();
  // Any failure of `step` becomes the "BOUTON CMD1" box, shown once the step is over. Returns
  // false when the step met a busy clipboard, or one whose text is on its way, and is to be
  // tried again; `tries` counts the busy ones.
  template <typename Step>
  bool trapped(BusyTries& tries, Step step);
  void showDueBox() noexcept;
  // Asks the scheduler for the next try while a step waits for a busy clipboard.
  void scheduleRetry() noexcept;

  Clipboard& clipboard_;
  Form& form_;
  ModalBoxes& boxes_;
  Worker& worker_;
  Scheduler& scheduler_;
  Lifetime lifetime_;
  Folding folding_ = Folding::AccentTable;

  std::shared_ptr<WriteJob> job_;
  // The command asked for and not yet run, with the clipboard it was asked for: a copy made
  // meanwhile cancels it.
  std::optional<std::uint64_t> command_;
  Watch watch_;
  Mirror mirror_;
  // The formats the saved original had beside its text, put back with it.
  std::shared_ptr<const KeptFormats> kept_;
  // What the pending conversion wrote.
  WrittenText converted_;
  BusyTries readTries_;
  BusyTries writeTries_;
  // Set while a step runs: a platform may report the cycle's own write meanwhile.
  bool running_ = false;
  bool aside_ = false;
  bool seenWhenAside_ = false;
  std::optional<DueBox> dueBox_;
};

// The text with every automation prefix at its start cut off.
std::u16string_view WithoutPrefixes(std::u16string_view text);
// As much of a text as Text1 shows.
std::u16string_view ShownPart(std::u16string_view text);

}  // namespace zumaro
