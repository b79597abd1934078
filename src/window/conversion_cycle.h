#pragma once

#include <optional>
#include <string>

#include "window/clipboard.h"
#include "window/form.h"
#include "window/modal_boxes.h"

namespace zumaro {

// Mirrors the clipboard's text into Text1, converts it to plain letters on request or when it
// starts with the automation prefix, and puts the saved original back.
class ConversionCycle {
 public:
  ConversionCycle(Clipboard& clipboard, Form& form, ModalBoxes& boxes);

  // Timer1, the load and the clipboard's change notices. Waits while one of the tool's boxes
  // is open or the cycle is already running (the platform may report the cycle's own write
  // at once); a clipboard that cannot be read now is read again at the next tick.
  void scheduledTick() noexcept;

  // One tick: Text1 takes the clipboard's text, and a prefixed text is cut and converted.
  // Failures outside the conversion itself reach the caller.
  void tick();

  // mnuZUMARO (Alt+K): restores the saved original when one is pending, else converts Text1.
  // Any failure, the closing tick included, ends it and is shown in the "BOUTON CMD1" box.
  // Ignored while the cycle runs or one of its boxes is open.
  void command();

 private:
  // Returns false when Text1 held nothing to convert (the refusal box was shown).
  bool convert();
  void restore();
  template <typename Step>
  void trapped(Step step);

  Clipboard& clipboard_;
  Form& form_;
  ModalBoxes& boxes_;
  // The prefixed clipboard text whose refusal was shown; it is not refused again until it changes.
  std::optional<std::u16string> refusedText_;
  bool running_ = false;
};

}  // namespace zumaro
