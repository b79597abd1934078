#include "window/modal_boxes.h"

#include <algorithm>

#include "window/texts.h"

namespace zumaro {
namespace {

// Each clipboard change brings at most one box; past this many waiting, the oldest is dropped.
constexpr std::size_t kMostWaiting = 8;

}  // namespace

void ModalBoxes::show(std::u16string_view prompt, MessageIcon icon, std::u16string_view title) {
  Box box{std::u16string(prompt), icon, std::u16string(title.empty() ? texts::kApplicationTitle : title)};
  if (open_) {
    if (std::find(waiting_.begin(), waiting_.end(), box) != waiting_.end()) return;
    if (waiting_.size() == kMostWaiting) waiting_.pop_front();
    waiting_.push_back(std::move(box));
    return;
  }
  struct OpenWhileShown {
    bool& open;
    explicit OpenWhileShown(bool& flag) : open(flag) { open = true; }
    ~OpenWhileShown() { open = false; }
  } guard(open_);
  for (;;) {
    form_.messageBox(box.prompt, box.icon, box.title);
    if (waiting_.empty()) break;
    box = std::move(waiting_.front());
    waiting_.pop_front();
  }
}

}  // namespace zumaro
