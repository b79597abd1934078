#include "window/request_door.h"

#include <utility>

#include "window/texts.h"

namespace zumaro {

void RequestDoor::request(const Request& request) {
  switch (request.kind) {
    case RequestKind::Show:
      frame_.comeForward();
      return;
    case RequestKind::Kill:
      // A platform may also deliver an entry from inside one of the tool's boxes, or from inside
      // a clipboard call of the cycle's.
      if (boxes_.anyOpen() || jobUnderWay()) return;
      cycle_.command();
      return;
    case RequestKind::Ascii:
      ascii_.set(request.value == "on");
      return;
    case RequestKind::KillSelection:
      if (boxes_.anyOpen() || jobUnderWay()) return;
      if (selection_ != nullptr) {
        selection_->start();
      } else if (!std::exchange(notOfferedTold_, true)) {
        tell(texts::kSelectionNotOffered);
      }
      return;
  }
}

void RequestDoor::startedWith(Request request) {
  if (request.kind == RequestKind::Show) return;
  startedWith_ = std::move(request);
  if (loaded_) serveStartedWith();
}

void RequestDoor::loaded() {
  loaded_ = true;
  serveStartedWith();
}

void RequestDoor::serveStartedWith() {
  if (const std::optional<Request> asked = std::exchange(startedWith_, std::nullopt)) request(*asked);
}

void RequestDoor::tell(std::u16string_view prompt) { boxes_.showLater(prompt, MessageIcon::Critical); }

void RequestDoor::tellThen(std::u16string_view prompt, std::function<void()> then) {
  boxes_.showThen(prompt, MessageIcon::Critical, std::move(then));
}

}  // namespace zumaro
