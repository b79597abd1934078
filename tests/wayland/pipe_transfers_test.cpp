#include "window/wayland/pipe_transfers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "window/texts.h"

namespace zumaro::wayland {
namespace {

using namespace std::chrono_literals;

constexpr auto kSilence = 200ms;

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    read = ends[0];
    write = ends[1];
  }
};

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
  PipeTransfers transfers_{display_.read, kSilence};
};

TEST_F(PipeTransfersTest, ReadsATextSentInPiecesWholeOnceTheWriterCloses) {
  Pipe pipe;
  transfers_.receive(pipe.read, 1 << 20);
  std::thread writer([&] {
    for (int piece = 0; piece < 5; ++piece) {
      const std::string bytes(100'000, static_cast<char>('a' + piece));
      ASSERT_EQ(write(pipe.write, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      std::this_thread::sleep_for(kSilence / 4);
    }
    close(pipe.write);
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
  };
  const Case cases[] = {
      {"silent from the start", "", 100, false, texts::kOwnerSilent},
      {"stopped after a piece", "abc", 100, false, texts::kOwnerStopped},
      {"more than allowed", std::string(101, 'x'), 100, true, texts::kTextTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe pipe;
    transfers_.receive(pipe.read, c.mostBytes);
    ASSERT_EQ(write(pipe.write, c.sent.data(), c.sent.size()), static_cast<ssize_t>(c.sent.size()));
    if (c.closes) close(pipe.write);
    const std::optional<PipeTransfers::Received> outcome = runFor(kSilence * 10);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->failure.has_value());
    EXPECT_EQ(*outcome->failure, c.told);
    EXPECT_TRUE(outcome->bytes.empty());
    if (!c.closes) close(pipe.write);
  }
}

TEST_F(PipeTransfersTest, ANewReadGivesUpTheOneUnderWay) {
  Pipe first;
  transfers_.receive(first.read, 100);
  Pipe second;
  transfers_.receive(second.read, 100);
  // The first pipe's read end is closed: its writer sees the reader gone.
  EXPECT_EQ(write(first.write, "x", 1), -1);
  ASSERT_EQ(write(second.write, "second", 6), 6);
  close(second.write);
  const std::optional<PipeTransfers::Received> outcome = runFor(5s);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->bytes, "second");
  close(first.write);
}

TEST_F(PipeTransfersTest, SendsALargeTextWholeToASlowReader) {
  const auto text = std::make_shared<const std::string>(std::string(3'000'000, 'z') + "end");
  Pipe pipe;
  transfers_.send(pipe.write, text);
  EXPECT_EQ(transfers_.sending(), 1u);  // a pipe takes far less at once
  Pipe reader;
  transfers_.receive(reader.read, 1 << 30);
  std::thread forward([&] {
    // Reads the sent text in small bites and hands it back through a second pipe.
    char bite[4096];
    ssize_t count;
    while ((count = read(pipe.read, bite, sizeof(bite))) > 0) {
      if (write(reader.write, bite, static_cast<std::size_t>(count)) != count) break;
    }
    close(reader.write);
  });
  const std::optional<PipeTransfers::Received> outcome = runFor(20s);
  forward.join();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->bytes.size(), text->size());
  EXPECT_EQ(outcome->bytes, *text);
  EXPECT_EQ(transfers_.sending(), 0u);
  close(pipe.read);
}

TEST_F(PipeTransfersTest, ReadersThatLeaveOrNeverReadAreGivenUpAndTheProgramGoesOn) {
  const auto text = std::make_shared<const std::string>(std::string(1'000'000, 'q'));
  Pipe leaving;
  Pipe idle;
  transfers_.send(leaving.write, text);
  transfers_.send(idle.write, text);
  ASSERT_EQ(transfers_.sending(), 2u);
  close(leaving.read);  // writing to it now fails instead of ending the program
  const auto end = std::chrono::steady_clock::now() + kSilence * 10;
  while (transfers_.sending() > 0 && std::chrono::steady_clock::now() < end) {
    pollfd ready{transfers_.fd(), POLLIN, 0};
    if (poll(&ready, 1, 10) > 0) transfers_.advance();
  }
  EXPECT_EQ(transfers_.sending(), 0u);
  // The idle reader's end was closed: it sees the end of what it got.
  std::string got(70'000, '\0');
  ssize_t count;
  std::size_t total = 0;
  while ((count = read(idle.read, got.data(), got.size())) > 0) total += static_cast<std::size_t>(count);
  EXPECT_GT(total, 0u);
  EXPECT_LT(total, text->size());
  close(idle.read);
}

}  // namespace
}  // namespace zumaro::wayland
