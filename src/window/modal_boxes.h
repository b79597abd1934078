#pragma once

#include <string_view>

#include "window/form.h"

namespace zumaro {

// Shows the tool's message boxes and knows whether one is open, so that the ticks that the
// platform delivers while a box waits for its OK do not open another one on top of it.
class ModalBoxes {
 public:
  explicit ModalBoxes(Form& form) : form_(form) {}

  // Without a title, the box shows the application's name.
  void show(std::u16string_view prompt, MessageIcon icon, std::u16string_view title = {});
  bool anyOpen() const { return open_ > 0; }

 private:
  Form& form_;
  int open_ = 0;
};

}  // namespace zumaro
