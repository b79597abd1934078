#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "window/clipboard_conventions.h"

namespace zumaro::wayland {

// Clipboard bytes crossing pipes to and from other programs, moved only as far as each pipe
// takes them at once, so that a program slow or silent at the other end never holds up the
// window. One read at a time and a few writes; an end that moves nothing for `silence` is given
// up. A single descriptor, fd(), becomes readable whenever there is something to do, on the
// pipes or on the connection given to watch beside them.
class PipeTransfers {
 public:
  struct Received {
    std::string bytes;
    // Set when the read failed: what the user is told.
    std::optional<std::u16string> failure;
  };

  explicit PipeTransfers(int alsoWatched,
                         std::chrono::milliseconds silence = std::chrono::milliseconds(kOwnerSilenceMs));
  ~PipeTransfers();
  PipeTransfers(const PipeTransfers&) = delete;
  PipeTransfers& operator=(const PipeTransfers&) = delete;

  int fd() const { return poller_; }

  // Reads from `fd`, which it then owns, until the writer closes it; a read under way is given
  // up. More than `mostBytes` is a failure.
  void receive(int fd, std::size_t mostBytes);
  void cancelReceive();
  bool receiving() const { return reading_ >= 0; }
  // Writes `bytes` to `fd`, which it then owns, and closes it.
  void send(int fd, std::shared_ptr<const std::string> bytes);
  std::size_t sending() const { return sends_.size(); }

  // Moves what the pipes take now; the read's outcome once it has ended.
  std::optional<Received> advance();

 private:
  using Clock = std::chrono::steady_clock;
  struct Send {
    int fd;
    std::shared_ptr<const std::string> bytes;
    std::size_t written;
    Clock::time_point deadline;
  };

  std::optional<Received> read();
  Received endRead(std::optional<std::u16string> failure);
  // False once the send is over, written whole or given up.
  bool write(Send& send);
  void armTimer();

  std::chrono::milliseconds silence_;
  int poller_;
  int timer_;
  int reading_ = -1;
  std::size_t mostBytes_ = 0;
  Clock::time_point readDeadline_;
  std::string received_;
  std::vector<Send> sends_;
};

}  // namespace zumaro::wayland
