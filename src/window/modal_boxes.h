#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "window/form.h"
#include "window/scheduler.h"
#include "window/worker.h"

namespace zumaro {

// Shows the tool's message boxes one at a time: every box of the program comes through here. The
// platform goes on delivering ticks while a box waits for its OK; a box that comes due meanwhile
// is shown once the open one is closed, never on top of it.
class ModalBoxes {
 public:
  ModalBoxes(Form& form, Scheduler& scheduler) : form_(form), scheduler_(scheduler) {}

  // Shows the box now, or once the open one is closed. Without a title, the box shows the
  // application's name.
  void show(std::u16string_view prompt, MessageIcon icon, std::u16string_view title = {});
  // Shows the box from the event loop, once it runs: a box told while the program starts, or
  // from the middle of another step, waits for it.
  void showLater(std::u16string_view prompt, MessageIcon icon, std::u16string_view title = {});
  // Shows the box as show() does, then runs `then` once no box is open any more.
  void showThen(std::u16string_view prompt, MessageIcon icon, std::function<void()> then);
  bool anyOpen() const { return open_; }

 private:
  struct Box {
    std::u16string prompt;
    MessageIcon icon;
    std::u16string title;
    bool operator==(const Box&) const = default;
  };

  static Box Of(std::u16string_view prompt, MessageIcon icon, std::u16string_view title);
  void wait(Box box);
  // Shows `box`, then each box that came due while it was open.
  void showInTurn(Box box);

  Form& form_;
  Scheduler& scheduler_;
  Lifetime lifetime_;
  bool open_ = false;
  std::deque<Box> waiting_;
  // What runs once the boxes open and waiting have been closed.
  std::vector<std::function<void()>> thens_;
};

}  // namespace zumaro
