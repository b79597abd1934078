#include "window/wayland/pipe_transfers.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>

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

void Watch(int poller, int fd, std::uint32_t events) {
  epoll_event event{};
  event.events = events;
  event.data.fd = fd;
  epoll_ctl(poller, EPOLL_CTL_ADD, fd, &event);
}

void Forget(int poller, int fd) {
  epoll_ctl(poller, EPOLL_CTL_DEL, fd, nullptr);
  close(fd);
}

void MakeNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

PipeTransfers::PipeTransfers(int alsoWatched, std::chrono::milliseconds silence)
    : silence_(silence),
      poller_(epoll_create1(EPOLL_CLOEXEC)),
      timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
  if (poller_ < 0 || timer_ < 0) {
    if (poller_ >= 0) close(poller_);
    if (timer_ >= 0) close(timer_);
    throw Failure(std::u16string(texts::kClipboardUnreadable));
  }
  Watch(poller_, alsoWatched, EPOLLIN);
  Watch(poller_, timer_, EPOLLIN);
  // A reader that closes its end early makes a write fail, not the program end.
  signal(SIGPIPE, SIG_IGN);
}

PipeTransfers::~PipeTransfers() {
  cancelReceive();
  for (const Send& send : sends_) close(send.fd);
  close(timer_);
  close(poller_);
}

void PipeTransfers::receive(int fd, std::size_t mostBytes) {
  cancelReceive();
  MakeNonBlocking(fd);
  reading_ = fd;
  mostBytes_ = mostBytes;
  readDeadline_ = Clock::now() + silence_;
  Watch(poller_, fd, EPOLLIN);
  armTimer();
}

void PipeTransfers::cancelReceive() {
  if (reading_ < 0) return;
  Forget(poller_, reading_);
  reading_ = -1;
  received_ = std::string();
}

void PipeTransfers::send(int fd, std::shared_ptr<const std::string> bytes) {
  if (sends_.size() >= kMostSends) {
    close(fd);
    return;
  }
  MakeNonBlocking(fd);
  Send send{fd, std::move(bytes), 0, Clock::now() + silence_};
  if (!write(send)) {
    close(fd);
    return;
  }
  Watch(poller_, fd, EPOLLOUT);
  sends_.push_back(std::move(send));
  armTimer();
}

std::optional<PipeTransfers::Received> PipeTransfers::advance() {
  std::uint64_t expirations = 0;
  while (::read(timer_, &expirations, sizeof(expirations)) > 0) {
  }
  std::erase_if(sends_, [this](Send& send) {
    if (write(send)) return false;
    Forget(poller_, send.fd);
    return true;
  });
  std::optional<Received> outcome = read();
  armTimer();
  return outcome;
}

std::optional<PipeTransfers::Received> PipeTransfers::read() {
  if (reading_ < 0) return std::nullopt;
  bool moved = false;
  char chunk[kChunkBytes];
  for (std::size_t step = 0; step < kMostBytesAStep; step += sizeof(chunk)) {
    const ssize_t count = ::read(reading_, chunk, sizeof(chunk));
    if (count == 0) return endRead(std::nullopt);
    if (count < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;
      return endRead(std::u16string(texts::kClipboardUnreadable));
    }
    if (received_.size() + static_cast<std::size_t>(count) > mostBytes_) {
      return endRead(std::u16string(texts::kTextTooLarge));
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
  Received outcome{failure ? std::string() : std::move(received_), std::move(failure)};
  cancelReceive();
  return outcome;
}

bool PipeTransfers::write(Send& send) {
  const std::string& bytes = *send.bytes;
  bool moved = false;
  for (std::size_t step = 0; step < kMostBytesAStep && send.written < bytes.size();) {
    const std::size_t size = std::min(bytes.size() - send.written, kMostBytesAStep - step);
    const ssize_t count = ::write(send.fd, bytes.data() + send.written, size);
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

void PipeTransfers::armTimer() {
  std::optional<Clock::time_point> earliest;
  if (reading_ >= 0) earliest = readDeadline_;
  for (const Send& send : sends_) {
    if (!earliest || send.deadline < *earliest) earliest = send.deadline;
  }
  itimerspec when{};
  if (earliest) {
    const auto wait = std::max(std::chrono::nanoseconds(1), std::chrono::nanoseconds(*earliest - Clock::now()));
    when.it_value.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
    when.it_value.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
  }
  timerfd_settime(timer_, 0, &when, nullptr);
}

}  // namespace zumaro::wayland
