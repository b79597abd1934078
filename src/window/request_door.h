#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "window/ascii_option.h"
#include "window/conversion_cycle.h"
#include "window/form_frame.h"
#include "window/modal_boxes.h"
#include "window/request.h"
#include "window/selection_conversion.h"

namespace zumaro {

// The one door every request comes through, from every entry: the menu (mnuZUMARO, Alt+K), the
// global shortcut, a later start's request, and the request the first start was given. What a
// request does while one of the tool's boxes is open or a conversion is under way is decided
// here and nowhere else. It is also how the rest of the program (the shortcut's setup, the
// single-instance channel, a front-end's failed call) tells the user something.
class RequestDoor {
 public:
  RequestDoor(ConversionCycle& cycle, AsciiOption& ascii, ModalBoxes& boxes, FormFrame& frame)
      : cycle_(cycle), ascii_(ascii), boxes_(boxes), frame_(frame) {}

  // Show brings the window forward, whatever is open. Kill runs the menu's command, and is
  // ignored while a box is open (as Alt+K then is: the box holds the window) or while a
  // conversion is under way. Ascii sets the option whatever is open: a conversion under way
  // keeps the folding it began with.
  void request(const Request& request);
  // KillSelection converts the focused program's selection in place with `selection`, ignored
  // as Kill is; on a platform without one, the user is told once that it is not offered.
  void convertSelectionWith(SelectionConversion* selection) { selection_ = selection; }
  // The request this start was given when no Zumaro ran (`zumaro --kill`), run once the window
  // has loaded; at once if it has. Show is done by the start itself.
  void startedWith(Request request);
  // The load is over.
  void loaded();
  // A box telling the user of a problem, shown from the event loop once it runs and after any
  // box that is open.
  void tell(std::u16string_view prompt);
  // A box telling the user why the program ends: shown at once (or after the box that is
  // open), then `then` ends it.
  void tellThen(std::u16string_view prompt, std::function<void()> then);

 private:
  void serveStartedWith();
  bool jobUnderWay() const { return cycle_.busy() || (selection_ != nullptr && selection_->running()); }

  ConversionCycle& cycle_;
  AsciiOption& ascii_;
  ModalBoxes& boxes_;
  FormFrame& frame_;
  bool loaded_ = false;
  std::optional<Request> startedWith_;
  SelectionConversion* selection_ = nullptr;
  bool notOfferedTold_ = false;
};

}  // namespace zumaro
