#pragma once

#include <memory>

#include "window/ascii_option.h"
#include "window/clipboard.h"
#include "window/conversion_cycle.h"
#include "window/focused_program.h"
#include "window/form.h"
#include "window/form_frame.h"
#include "window/modal_boxes.h"
#include "window/request_door.h"
#include "window/scheduler.h"
#include "window/selection_conversion.h"
#include "window/settings_store.h"
#include "window/worker.h"

namespace zumaro {

// Everything form1 does, event by event: a front-end builds the window, delivers its events
// here and carries out what the form, frame, clipboard and store interfaces ask. Requests from
// outside the window (the global shortcut, later starts) come in through door().
class Form1Events {
 public:
  Form1Events(ClipboardAdapter& clipboard, Form& form, FormFrame& frame, SettingsStore& store, Worker& worker,
              Scheduler& scheduler);

  // Before the window first shows: one tick, then the remembered placement.
  void load();
  void activate();
  void resize();
  // A screen was added, removed or resized: a window no longer wholly on one comes back.
  void screensChanged();
  // Closing: the placement is written. Closing is never refused.
  void unload();
  // Timer1 every second, and the clipboard's change notices.
  void timer();

  // Alt+K too: the Kill request, through the door.
  void mnuZUMARO_Click();
  // The option's item: turns it the other way, through the door.
  void mnuASCII_Click();
  void mnuMANUEL_Click();
  void mnuABOUT_Click();

  RequestDoor& door() { return door_; }
  // Where the platform offers it, the conversion of the focused program's selection in place,
  // with a scheduler of its own.
  void convertSelectionWith(FocusedProgram& program, Scheduler& scheduler);

 private:
  Placement readPlacement();

  ClipboardAdapter& adapter_;
  FormFrame& frame_;
  SettingsStore& store_;
  Worker& worker_;
  ModalBoxes boxes_;
  Clipboard clipboard_;
  ConversionCycle cycle_;
  AsciiOption ascii_;
  RequestDoor door_;
  std::unique_ptr<SelectionConversion> selection_;
};

}  // namespace zumaro
