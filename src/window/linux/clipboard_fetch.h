#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "window/clipboard_adapter.h"
#include "window/linux/clipboard_transport.h"
#include "window/linux/text_formats.h"
#include "window/worker.h"

namespace zumaro {

// What a Linux clipboard fetches of another program's copy, through a transport: the formats
// offered, then the password manager's mark where it is offered, then the text in the first of
// kTextFormats offered, decoded on the worker by its encoding. Kept on demand: the bytes of the
// formats beside the text, within one budget for them all.
//
// One fetch or keeping at a time, as ClipboardAdapter has them: each replaces the one under way.
// A fetch replaced is never told; a keeping replaced is told, later, that it kept nothing. An end
// is told at once when it comes inside fetch() or keep(), or from the worker's end, and otherwise
// through the transport's later(), never from inside its answer.
class ClipboardFetch {
 public:
  ClipboardFetch(ClipboardTransport& transport, Worker& worker);
  ClipboardFetch(const ClipboardFetch&) = delete;
  ClipboardFetch& operator=(const ClipboardFetch&) = delete;

  void fetch(std::function<void(Fetched)> done);
  // Reads the formats `names` one after another, for at most `mostBytes` in all; a format the
  // owner does not give is left out, and one larger than what is left of the budget, or that
  // fails, loses them all.
  void keep(const std::vector<std::string>& names, std::size_t mostBytes, std::function<void(KeptFormats)> done);
  // The copy being read is gone: the fetch under way ends untold, a keeping with nothing kept.
  void abandon();

 private:
  enum class Step { Hint, Text, Keep };
  // A password manager's mark is a word: anything longer is not it.
  static constexpr std::size_t kMostHintBytes = 64;

  // Gives up what is under way; a keeping is told it kept nothing.
  void begin();
  // Asks the transport for the bytes of `name`, the answer going to `step`.
  void ask(Step step, const std::string& name, std::size_t mostBytes);
  void formatsAnswered(OfferedFormats offered);
  void hintAnswered(FormatRead read);
  void textAnswered(FormatRead read);
  void keptAnswered(FormatRead read);
  void keepNext();
  void finish(Fetched fetched);
  void finishKeep(KeptFormats kept);
  // Calls `told` now when inside a call of this class's or from the worker's end, else later.
  void tell(std::function<void()> told);

  ClipboardTransport& transport_;
  Worker& worker_;
  Lifetime lifetime_;
  // Counts the fetches and keepings: an answer or an end meant for one replaced since is dropped.
  std::uint64_t requests_ = 0;
  // Inside fetch() or keep(), or the worker's end: an end is told at once.
  bool tellsAtOnce_ = false;

  std::function<void(Fetched)> done_;
  ClipboardSnapshot building_;
  const TextFormat* textFormat_ = nullptr;

  std::function<void(KeptFormats)> keepDone_;
  std::vector<std::string> keepNames_;
  std::size_t keepIndex_ = 0;
  std::size_t keepLeft_ = 0;
  KeptFormats kept_;
  // An owner that answers inside the request is asked for the next format by the loop in
  // keepNext(), not from inside its answer.
  bool keepAsking_ = false;
  bool keepAnswered_ = false;
};

}  // namespace zumaro
