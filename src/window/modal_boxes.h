#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "window/form.h"

namespace zumaro {

// Shows the tool's message boxes one at a time. The platform goes on delivering ticks while a
// box waits for its OK; a box that comes due meanwhile is shown once the open one is closed,
// never on top of it.
class ModalBoxes {
 public:
  explicit ModalBoxes(Form& form) : form_(form) {}

  // Without a title, the box shows the application's name.
  void show(std::u16string_view prompt, MessageIcon icon, std::u16string_view title = {});
  bool anyOpen() const { return open_; }

 private:
  struct Box {
    std::u16string prompt;
    MessageIcon icon;
    std::u16string title;
    bool operator==(const Box&) const = default;
  };

  Form& form_;
  bool open_ = false;
  std::deque<Box> waiting_;
};

}  // namespace zumaro
