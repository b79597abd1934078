#include "window/wayland/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zumaro::wayland {
namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Both ends of a new pipe, as numbers nobody owns yet.
std::pair<int, int> NewPipe() {
  int ends[2];
  EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
  return {ends[0], ends[1]};
}

TEST(UniqueFd, ClosesItsDescriptorWhenItGoes) {
  const auto [read, write] = NewPipe();
  {
    const UniqueFd owner(read);
    EXPECT_TRUE(owner);
    EXPECT_EQ(owner.get(), read);
  }
  EXPECT_FALSE(IsOpen(read));
  close(write);
}

TEST(UniqueFd, AMovedDescriptorBelongsToItsNewOwner) {
  const auto [read, write] = NewPipe();
  {
    UniqueFd first(read);
    const UniqueFd second(std::move(first));
    EXPECT_EQ(first.get(), -1);  // NOLINT(bugprone-use-after-move): what a move leaves is the point
    EXPECT_EQ(second.get(), read);
  }
  EXPECT_FALSE(IsOpen(read));
  close(write);
}

TEST(UniqueFd, AnOwnerGivenAnotherDescriptorClosesTheOneItHeld) {
  const auto [read, write] = NewPipe();
  {
    UniqueFd owner(write);
    owner = UniqueFd(read);
    EXPECT_FALSE(IsOpen(write));
    EXPECT_EQ(owner.get(), read);
    EXPECT_TRUE(IsOpen(read));
  }
  EXPECT_FALSE(IsOpen(read));
}

TEST(UniqueFd, HandsItsDescriptorOverOpen) {
  const auto [read, write] = NewPipe();
  int released = -1;
  {
    UniqueFd owner(read);
    released = owner.release();
    EXPECT_FALSE(owner);
  }
  EXPECT_EQ(released, read);
  EXPECT_TRUE(IsOpen(read));
  close(read);
  close(write);
}

}  // namespace
}  // namespace zumaro::wayland
