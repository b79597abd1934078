#include "window/modal_boxes.h"

#include "window/texts.h"

namespace zumaro {

void ModalBoxes::show(std::u16string_view prompt, MessageIcon icon, std::u16string_view title) {
  struct OpenWhileShown {
    int& open;
    explicit OpenWhileShown(int& count) : open(++count) {}
    ~OpenWhileShown() { --open; }
  } guard(open_);
  form_.messageBox(prompt, icon, title.empty() ? texts::kApplicationTitle : title);
}

}  // namespace zumaro
