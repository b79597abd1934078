#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "window/clipboard_adapter.h"
#include "window/conversion_cycle.h"
#include "window/focused_program.h"
#include "window/scheduler.h"
#include "window/worker.h"

namespace zumaro {

// Replaces the text selected in the focused program by its converted form, and leaves the
// clipboard as it was, every format byte for byte. One run goes through these steps, each
// bounded in time but the first, and ends by giving the clipboard back once the copy or the
// offer changed it:
//   Preparing  gets the keys ready, which may wait for the user's leave (a question of the
//              desktop's, which the user answers within a minute),
//   Releasing  waits for the keys of the shortcut to be let go, then sends their release,
//   Saving     keeps every format of the clipboard (nothing of a password manager's secret),
//   Copying    takes the focused program's own selection, or sends the copy key (again now and
//              then where held keys are unseen) and waits for the clipboard to change,
//   Folding    folds the text on the worker,
//   Pasting    offers the folded text alone, sends the paste key and waits for the program to
//              read it,
// then gives the saved formats back. The conversion cycle stands aside meanwhile: neither the
// copy, nor the folded text, nor the clipboard given back is taken for a copy of the user's.
// Problems are told without a box, so that the focus stays in the program.
class SelectionConversion {
 public:
  // `scheduler` is the conversion's own: the cycle's retries are not to replace its waits.
  SelectionConversion(ClipboardAdapter& clipboard, FocusedProgram& program, ConversionCycle& cycle, Worker& worker,
                      Scheduler& scheduler);
  ~SelectionConversion();
  SelectionConversion(const SelectionConversion&) = delete;
  SelectionConversion& operator=(const SelectionConversion&) = delete;

  // Asked only by the door (RequestDoor), which never asks while running() or the cycle is busy.
  void start();
  bool running() const { return step_ != Step::Idle; }

  static constexpr int kPollMs = 20;
  static constexpr int kMostKeyWaitMs = 1000;
  static constexpr int kMostCopyWaitMs = 1000;
  static constexpr int kCopyAgainMs = 200;  // a multiple of kPollMs
  // How long the user may take to answer the desktop's question before the conversion gives up.
  static constexpr int kMostPrepareWaitMs = 60000;
  static constexpr int kMostPasteWaitMs = 4000;
  // Tries of a clipboard another program holds, or that changes while it is being kept.
  static constexpr int kClipboardAttempts = 5;
  static constexpr int kClipboardRetryMs = 100;

 private:
  enum class Step { Idle, Preparing, Releasing, Saving, Copying, Folding, Pasting };

  void prepared(std::optional<std::u16string> problem);
  void waitForKeys();
  void save();
  void saved(Fetched fetched);
  void kept(KeptFormats formats);
  void copy();
  void waitForCopy();
  // Sends the copy key; false, the run ended with the failure told.
  bool sendCopyKey();
  void readCopy();
  void copied(Fetched fetched);
  void fold(std::u16string text);
  void paste();
  // Gives the saved formats back, then ends, telling `told`.
  void giveBack(std::optional<std::u16string> told = std::nullopt);
  // A clipboard another program holds is tried again in a moment, so many times.
  void writeBack();
  // A busy or changing clipboard is tried again in a moment, so many times; false when over.
  bool retry(void (SelectionConversion::*step)());
  void end(std::optional<std::u16string> told = std::nullopt);
  // Runs `step` after `delayMs` if this run is still at `expected`.
  void after(int delayMs, void (SelectionConversion::*step)());
  // Wraps a callback so that it runs only within this run, at the step it was made for.
  template <typename Callback>
  auto within(Callback callback);

  ClipboardAdapter& clipboard_;
  FocusedProgram& program_;
  ConversionCycle& cycle_;
  Worker& worker_;
  Scheduler& scheduler_;
  Lifetime lifetime_;

  Step step_ = Step::Idle;
  std::uint64_t run_ = 0;
  int waitedMs_ = 0;
  int attempts_ = 0;
  std::uint64_t savedAt_ = 0;
  std::uint64_t copyFrom_ = 0;
  // The clipboard as it was, given back once the copy or the offer has changed it.
  std::vector<FormatBytes> saved_;
  std::u16string folded_;
  // What the user is told once the clipboard is given back.
  std::optional<std::u16string> told_;
};

}  // namespace zumaro
