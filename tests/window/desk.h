#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "window/fakes.h"

namespace zumaro::testing {

// What the event loop delivers after a step, until the cycle is quiet: the clipboard's fetches
// and the worker's ends, but for those held back. A cycle that never goes quiet fails the test.
inline void Settle(FakeClipboard& clipboard, FakeWorker& worker, bool holdFetches = false, bool holdWorker = false) {
  for (int rounds = 0; (clipboard.fetching() && !holdFetches) || (worker.busy() && !holdWorker); ++rounds) {
    ASSERT_LT(rounds, 100) << "the cycle goes on by itself";
    if (!holdFetches) clipboard.deliverFetch();
    if (!holdWorker) worker.finish();
  }
}

// The window's surroundings as fakes (the clipboard, the form and its frame, the settings, the
// worker, the timer), for a fixture to build what it tests on, and the event loop between steps.
template <class ClipboardFake = FakeClipboard>
class Desk : public ::testing::Test {
 protected:
  // Another program's copy of plain text.
  void copy(std::u16string text) {
    clipboard.content = std::move(text);
    clipboard.formats.clear();
  }
  void settle() { Settle(clipboard, worker, holdFetches, holdWorker); }

  ClipboardFake clipboard;
  FakeForm form;
  FakeFrame frame;
  FakeStore store;
  FakeWorker worker;
  FakeScheduler scheduler;
  // Keep the fetches until the owner delivers, and the worker's ends until the test calls
  // worker.finish(), as for a large text.
  bool holdFetches = false;
  bool holdWorker = false;
};

}  // namespace zumaro::testing
