#include "window/wayland/pipe_transfers.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "window/failure.h"
#include "window/texts.h"

namespace zumaro::wayland {
namespace {

// How much one advance moves on each pipe before it lets the window go on: a fast writer
// would otherwise keep a read going for the whole of a large text.
constexpr std::size_t kMostBytesAStep = std::size_t{1} << 20;
constexpr std::size_t kChunkBytes = 64 * 1024;
// Readers served at once; a program asking for more gets nothing.
constexpr std::size_t kMostSends = 32;

// Whether the poller now wakes when `fd` is ready for `events`. Apart from the connection, each
// descriptor watched here is held by this class alone, so closing it takes it off the poller.
bool Watch(int poller, int fd, std::uint32_t events) {
  epoll_event event{};
  event.events = events;
  event.data.fd = fd;
  return epoll_ctl(poller, EPOLL_CTL_ADD, fd, &event) == 0;
}

bool MakeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

PipeTransfers::PipeTransfers(int alsoWatched, std::chrono::milliseconds silence)
    : silence_(silence),
      poller_(epoll_create1(EPOLL_CLOEXEC)),
      timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
  if (!poller_ || !timer_ || !Watch(poller_.get(), alsoWatched, EPOLLIN) ||
      !Watch(poller_.get(), timer_.get(), EPOLLIN)) {
    throw Failure(std::u16string(texts::kClipboardUnreadable));
  }
}

void PipeTransfers::receive(UniqueFd fd, std::size_t mostBytes) {
  cancelReceive();
  // A descriptor left blocking would hold up the window: it is not read at all.
  readUnwatched_ = !MakeNonBlocking(fd.get()) || !Watch(poller_.get(), fd.get(), EPOLLIN);
  reading_ = std::move(fd);
  mostBytes_ = mostBytes;
  // An unwatched read fails at the next advance, which the timer brings at once.
  readDeadline_ = readUnwatched_ ? Clock::now() : Clock::now() + silence_;
  armTimer();
}

void PipeTransfers::cancelReceive() {
  reading_.reset();
  readUnwatched_ = false;
  received_ = std::string();
}

void PipeTransfers::send(UniqueFd fd, std::shared_ptr<const std::string> bytes, std::function<void()> whole) {
  // Past the most readers, or on a descriptor that would block the window, nothing is sent; a
  // send that ends here closes its descriptor as it goes.
  if (sends_.size() >= kMostSends || !MakeNonBlocking(fd.get())) return;
  Send send{std::move(fd), std::move(bytes), 0, Clock::now() + silence_, std::move(whole)};
  if (!write(send)) {
    tellWhole(send);
    return;
  }
  if (!Watch(poller_.get(), send.fd.get(), EPOLLOUT)) return;
  sends_.push_back(std::move(send));
  armTimer();
}

std::optional<PipeTransfers::Received> PipeTransfers::advance() {
  std::uint64_t expirations = 0;
  while (::read(timer_.get(), &expirations, sizeof(expirations)) > 0) {
  }
  // A send that is over closes its descriptor as it goes.
  std::vector<std::function<void()>> whole;
  std::erase_if(sends_, [this, &whole](Send& send) {
    if (write(send)) return false;
    if (send.whole && send.written == send.bytes->size()) whole.push_back(std::move(send.whole));
    return true;
  });
  for (const std::function<void()>& told : whole) told();
  std::optional<Received> outcome = read();
  armTimer();
  return outcome;
}

std::optional<PipeTransfers::Received> PipeTransfers::read() {
  if (!reading_) return std::nullopt;
  if (readUnwatched_) return endRead(std::u16string(texts::kClipboardUnreadable));
  bool moved = false;
  char chunk[kChunkBytes];
  for (std::size_t step = 0; step < kMostBytesAStep; step += sizeof(chunk)) {
    const ssize_t count = ::read(reading_.get(), chunk, sizeof(chunk));
    if (count == 0) return endRead(std::nullopt);
    if (count < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;
      return endRead(std::u16string(texts::kClipboardUnreadable));
    }
    if (received_.size() + static_cast<std::size_t>(count) > mostBytes_) {
      Received outcome = endRead(std::u16string(texts::kTextTooLarge));
      outcome.tooLarge = true;
      return outcome;
    }
    received_.append(chunk, static_cast<std::size_t>(count));
    moved = true;
  }
  const Clock::time_point now = Clock::now();
  if (moved) {
    readDeadline_ = now + silence_;
  } else if (now >= readDeadline_) {
    return endRead(std::u16string(received_.empty() ? texts::kOwnerSilent : texts::kOwnerStopped));
  }
  return std::nullopt;
}

PipeTransfers::Received PipeTransfers::endRead(std::optional<std::u16string> failure) {
  Received outcome{failure ? std::string() : std::move(received_), std::move(failure), false};
  cancelReceive();
  return outcome;
}

bool PipeTransfers::write(Send& send) {
  const std::string& bytes = *send.bytes;
  bool moved = false;
  for (std::size_t step = 0; step < kMostBytesAStep && send.written < bytes.size();) {
    const std::size_t size = std::min(bytes.size() - send.written, kMostBytesAStep - step);
    const ssize_t count = ::write(send.fd.get(), bytes.data() + send.written, size);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) break;
    if (count <= 0) return false;  // the reader went away
    send.written += static_cast<std::size_t>(count);
    step += static_cast<std::size_t>(count);
    moved = true;
  }
  if (send.written == bytes.size()) return false;
  const Clock::time_point now = Clock::now();
  if (moved) send.deadline = now + silence_;
  return now < send.deadline;
}

void PipeTransfers::tellWhole(Send& send) {
  // Closed first: the reader has the whole text once its end of the pipe ends.
  send.fd.reset();
  if (send.whole && send.written == send.bytes->size()) std::exchange(send.whole, nullptr)();
}

void PipeTransfers::armTimer() {
  std::optional<Clock::time_point> earliest;
  if (reading_) earliest = readDeadline_;
  for (const Send& send : sends_) {
    if (!earliest || send.deadline < *earliest) earliest = send.deadline;
  }
  itimerspec when{};
  if (earliest) {
    const auto wait = std::max(std::chrono::nanoseconds(1), std::chrono::nanoseconds(*earliest - Clock::now()));
    when.it_value.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
    when.it_value.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
  }
  timerfd_settime(timer_.get(), 0, &when, nullptr);
}

}  // namespace zumaro::wayland
