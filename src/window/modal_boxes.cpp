#include "window/modal_boxes.h"

#include <algorithm>
#include <utility>

#include "window/texts.h"

namespace zumaro {
namespace {

// Each clipboard change brings at most one box; past this many waiting, the oldest is dropped.
constexpr std::size_t kMostWaiting = 8;

}  // namespace

ModalBoxes::Box ModalBoxes::Of(std::u16string_view prompt, MessageIcon icon, std::u16string_view title) {
  return Box{.prompt = std::u16string(prompt),
             .icon = icon,
             .title = std::u16string(title.empty() ? texts::kApplicationTitle : title)};
}

void ModalBoxes::show(std::u16string_view prompt, MessageIcon icon, std::u16string_view title) {
  Box box = Of(prompt, icon, title);
  if (open_) {
    wait(std::move(box));
    return;
  }
  showInTurn(std::move(box));
}

void ModalBoxes::showLater(std::u16string_view prompt, MessageIcon icon, std::u16string_view title) {
  wait(Of(prompt, icon, title));
  // An open box shows it once it is closed.
  if (open_) return;
  const auto showWaiting = lifetime_.guard([this] {
    if (open_ || waiting_.empty()) return;
    Box box = std::move(waiting_.front());
    waiting_.pop_front();
    showInTurn(std::move(box));
  });
  try {
    scheduler_.post(showWaiting);
  } catch (...) {
    // Without the event loop's call, the box is shown now rather than never.
    showWaiting();
  }
}

void ModalBoxes::showThen(std::u16string_view prompt, MessageIcon icon, std::function<void()> then) {
  if (open_) {
    wait(Of(prompt, icon, {}));
    thens_.push_back(std::move(then));
    return;
  }
  showInTurn(Of(prompt, icon, {}));
  then();
}

void ModalBoxes::wait(Box box) {
  if (std::find(waiting_.begin(), waiting_.end(), box) != waiting_.end()) return;
  if (waiting_.size() == kMostWaiting) waiting_.pop_front();
  waiting_.push_back(std::move(box));
}

void ModalBoxes::showInTurn(Box box) {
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
  open_ = false;
  for (const std::function<void()>& then : std::exchange(thens_, {})) then();
}

}  // namespace zumaro
