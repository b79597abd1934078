#include "window/wayland/pipe_transfers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "window/failure.h"
#include "window/texts.h"
#include "window/wayland/unique_fd.h"

namespace zumaro::wayland {
namespace {

using namespace std::chrono_literals;

constexpr auto kSilence = 200ms;

// A reader that has gone makes a write fail here, not end the test program, as zumaro's main
// has it.
class IgnoreBrokenPipes : public ::testing::Environment {
 public:
  void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }
};
[[maybe_unused]] const ::testing::Environment* const kIgnoreBrokenPipes =
    ::testing::AddGlobalTestEnvironment(new IgnoreBrokenPipes);

struct Pipe {
  UniqueFd read;
  UniqueFd write;
  Pipe() {
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    read.reset(ends[0]);
    write.reset(ends[1]);
  }
};

// A file in memory, which the poller refuses to watch, holding `bytes`.
UniqueFd FileInMemory(const std::string& bytes) {
  UniqueFd file(memfd_create("pipe_transfers_test", MFD_CLOEXEC));
  EXPECT_TRUE(file);
  EXPECT_EQ(pwrite(file.get(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  return file;
}

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

class PipeTransfersTest : public ::testing::Test {
 protected:
  // Runs the transfers as the event loop does, woken by fd() alone, until the read ends or
  // `patience` has passed.
  std::optional<PipeTransfers::Received> runFor(std::chrono::milliseconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < end) {
      pollfd ready{transfers_.fd(), POLLIN, 0};
      if (poll(&ready, 1, 10) > 0) {
        if (std::optional<PipeTransfers::Received> outcome = transfers_.advance()) return outcome;
      }
    }
    return std::nullopt;
  }

  Pipe display_;  // stands for the compositor's connection, which stays quiet
  PipeTransfers transfers_{display_.read.get(), kSilence};
};

TEST_F(PipeTransfersTest, ReadsATextSentInPiecesWholeOnceTheWriterCloses) {
  Pipe pipe;
  transfers_.receive(std::move(pipe.read), 1 << 20);
  std::thread writer([&] {
    for (int piece = 0; piece < 5; ++piece) {
      const std::string bytes(100'000, static_cast<char>('a' + piece));
      ASSERT_EQ(write(pipe.write.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      std::this_thread::sleep_for(kSilence / 4);
    }
    pipe.write.reset();
  });
  const std::optional<PipeTransfers::Received> outcome = runFor(5s);
  writer.join();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->failure);
  ASSERT_EQ(outcome->bytes.size(), 500'000u);
  EXPECT_EQ(outcome->bytes.substr(399'999, 2), "de");
  EXPECT_FALSE(transfers_.receiving());
}

TEST_F(PipeTransfersTest, AWriterThatFailsToDeliverIsToldAsSuch) {
  struct Case {
    const char* name;
    std::string sent;
    std::size_t mostBytes;
    bool closes;
    std::u16string_view told;
    bool tooLarge;
  };
  const Case cases[] = {
      {"silent from the start", "", 100, false, texts::kOwnerSilent, false},
      {"stopped after a piece", "abc", 100, false, texts::kOwnerStopped, false},
      {"more than allowed", std::string(101, 'x'), 100, true, texts::kTextTooLarge, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe pipe;
    transfers_.receive(std::move(pipe.read), c.mostBytes);
    ASSERT_EQ(write(pipe.write.get(), c.sent.data(), c.sent.size()), static_cast<ssize_t>(c.sent.size()));
    if (c.closes) pipe.write.reset();
    const std::optional<PipeTransfers::Received> outcome = runFor(kSilence * 10);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->failure.has_value());
    EXPECT_EQ(*outcome->failure, c.told);
    EXPECT_EQ(outcome->tooLarge, c.tooLarge);
    EXPECT_TRUE(outcome->bytes.empty());
  }
}

TEST_F(PipeTransfersTest, ANewReadGivesUpTheOneUnderWay) {
  Pipe first;
  transfers_.receive(std::move(first.read), 100);
  Pipe second;
  transfers_.receive(std::move(second.read), 100);
  // The first pipe's read end is closed: its writer sees the reader gone.
  EXPECT_EQ(write(first.write.get(), "x", 1), -1);
  ASSERT_EQ(write(second.write.get(), "second", 6), 6);
  second.write.reset();
  const std::optional<PipeTransfers::Received> outcome = runFor(5s);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->bytes, "second");
}

TEST_F(PipeTransfersTest, AReadThePollerCannotWatchFailsAsUnreadable) {
  // Read whole, this file would be a success: it is not read at all.
  transfers_.receive(FileInMemory("abc"), 100);
  const std::optional<PipeTransfers::Received> outcome = runFor(kSilence * 10);
  ASSERT_TRUE(outcome.has_value());
  ASSERT_TRUE(outcome->failure.has_value());
  EXPECT_EQ(*outcome->failure, texts::kClipboardUnreadable);
  EXPECT_TRUE(outcome->bytes.empty());
  EXPECT_FALSE(transfers_.receiving());
}

TEST_F(PipeTransfersTest, SendsALargeTextWholeToASlowReader) {
  const auto text = std::make_shared<const std::string>(std::string(3'000'000, 'z') + "end");
  Pipe pipe;
  int whole = 0;
  transfers_.send(std::move(pipe.write), text, [&whole] { ++whole; });
  EXPECT_EQ(transfers_.sending(), 1u);  // a pipe takes far less at once
  EXPECT_EQ(whole, 0);
  Pipe reader;
  transfers_.receive(std::move(reader.read), 1 << 30);
  std::thread forward([&] {
    // Reads the sent text in small bites and hands it back through a second pipe.
    char bite[4096];
    ssize_t count;
    while ((count = read(pipe.read.get(), bite, sizeof(bite))) > 0) {
      if (write(reader.write.get(), bite, static_cast<std::size_t>(count)) != count) break;
    }
    reader.write.reset();
  });
  const std::optional<PipeTransfers::Received> outcome = runFor(20s);
  forward.join();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->bytes.size(), text->size());
  EXPECT_EQ(outcome->bytes, *text);
  EXPECT_EQ(transfers_.sending(), 0u);
  EXPECT_EQ(whole, 1);
}

TEST_F(PipeTransfersTest, ASendThePipeTakesAtOnceIsWholeOnceItsEndIsClosed) {
  Pipe pipe;
  // Not waiting on a pipe still open: the test fails then, and does not hang.
  ASSERT_EQ(fcntl(pipe.read.get(), F_SETFL, O_NONBLOCK), 0);
  bool endSeen = false;
  transfers_.send(std::move(pipe.write), std::make_shared<const std::string>("Élève"), [&] {
    // Told with the pipe closed: the reader finds the end after the text.
    char bytes[16];
    endSeen = read(pipe.read.get(), bytes, sizeof(bytes)) == 7 && read(pipe.read.get(), bytes, sizeof(bytes)) == 0;
  });
  EXPECT_TRUE(endSeen);
  EXPECT_EQ(transfers_.sending(), 0u);
}

TEST_F(PipeTransfersTest, ReadersThatLeaveOrNeverReadAreGivenUpAndTheProgramGoesOn) {
  const auto text = std::make_shared<const std::string>(std::string(1'000'000, 'q'));
  Pipe leaving;
  Pipe idle;
  int whole = 0;
  transfers_.send(std::move(leaving.write), text, [&whole] { ++whole; });
  transfers_.send(std::move(idle.write), text, [&whole] { ++whole; });
  ASSERT_EQ(transfers_.sending(), 2u);
  leaving.read.reset();  // writing to it now fails instead of ending the program
  const auto end = std::chrono::steady_clock::now() + kSilence * 10;
  while (transfers_.sending() > 0 && std::chrono::steady_clock::now() < end) {
    pollfd ready{transfers_.fd(), POLLIN, 0};
    if (poll(&ready, 1, 10) > 0) transfers_.advance();
  }
  EXPECT_EQ(transfers_.sending(), 0u);
  EXPECT_EQ(whole, 0) << "a text given up is never told as sent whole";
  // The idle reader's end was closed: it sees the end of what it got.
  std::string got(70'000, '\0');
  ssize_t count;
  std::size_t total = 0;
  while ((count = read(idle.read.get(), got.data(), got.size())) > 0) total += static_cast<std::size_t>(count);
  EXPECT_GT(total, 0u);
  EXPECT_LT(total, text->size());
}

TEST_F(PipeTransfersTest, ASendThePollerCannotWatchIsGivenUpAndItsDescriptorClosed) {
  const std::string text(3'000'000, 'f');
  UniqueFd file = FileInMemory("");
  UniqueFd handed(dup(file.get()));
  const int number = handed.get();
  transfers_.send(std::move(handed), std::make_shared<const std::string>(text));
  EXPECT_EQ(transfers_.sending(), 0u);
  EXPECT_FALSE(IsOpen(number));
  // What the first step wrote stays; the rest was never sent.
  struct stat written {};
  ASSERT_EQ(fstat(file.get(), &written), 0);
  EXPECT_LT(static_cast<std::size_t>(written.st_size), text.size());
}

TEST(PipeTransfers, CannotBeMadeBesideAConnectionThePollerCannotWatch) {
  const UniqueFd file = FileInMemory("");
  EXPECT_THROW(PipeTransfers transfers(file.get()), Failure);
}

}  // namespace
}  // namespace zumaro::wayland
