#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "window/linux/clipboard_conventions.h"
#include "window/wayland/unique_fd.h"

namespace zumaro::wayland {

// Clipboard bytes crossing pipes to and from other programs, moved only as far as each pipe
// takes them at once, so that a program slow or silent at the other end never holds up the
// window. One read at a time and a few writes; an end that moves nothing for `silence` is given
// up. A single descriptor, fd(), becomes readable whenever there is something to do, on the
// pipes or on the connection given to watch beside them. A descriptor the poller cannot watch
// ends its transfer at once: a read fails, a send is given up.
class PipeTransfers {
 public:
  struct Received {
    std::string bytes;
    // Set when the read failed: what the user is told.
    std::optional<std::u16string> failure;
    // The writer sent more than the read allowed; `failure` says so too.
    bool tooLarge = false;
  };

  // Throws zumaro::Failure when the poller cannot be made.
  explicit PipeTransfers(int alsoWatched,
                         std::chrono::milliseconds silence = std::chrono::milliseconds(kOwnerSilenceMs));
  ~PipeTransfers() = default;
  PipeTransfers(const PipeTransfers&) = delete;
  PipeTransfers& operator=(const PipeTransfers&) = delete;

  int fd() const { return poller_.get(); }

  // Reads from `fd` until the writer closes it; a read under way is given up. More than
  // `mostBytes` is a failure.
  void receive(UniqueFd fd, std::size_t mostBytes);
  void cancelReceive();
  bool receiving() const { return static_cast<bool>(reading_); }
  // Writes `bytes` to `fd`, and closes it; `whole`, if any, is called once they are all written,
  // from send() itself or from advance().
  void send(UniqueFd fd, std::shared_ptr<const std::string> bytes, std::function<void()> whole = nullptr);
  std::size_t sending() const { return sends_.size(); }

  // Moves what the pipes take now; the read's outcome once it has ended.
  std::optional<Received> advance();

 private:
  using Clock = std::chrono::steady_clock;
  struct Send {
    UniqueFd fd;
    std::shared_ptr<const std::string> bytes;
    std::size_t written;
    Clock::time_point deadline;
    std::function<void()> whole;
  };

  std::optional<Received> read();
  Received endRead(std::optional<std::u16string> failure);
  // False once the send is over, written whole or given up.
  bool write(Send& send);
  // Tells that a send that is over was written whole, if it was.
  static void tellWhole(Send& send);
  void armTimer();

  std::chrono::milliseconds silence_;
  UniqueFd poller_;
  UniqueFd timer_;
  UniqueFd reading_;
  // The read's descriptor could not be made non-blocking or watched: the read fails at the next
  // advance.
  bool readUnwatched_ = false;
  std::size_t mostBytes_ = 0;
  Clock::time_point readDeadline_;
  std::string received_;
  std::vector<Send> sends_;
};

}  // namespace zumaro::wayland
