#pragma once

#include <string>

#include "window/conversion_cycle.h"
#include "window/form.h"
#include "window/modal_boxes.h"
#include "window/settings_store.h"

namespace zumaro {

// The setting under [ZUMARO] that makes converted texts mail-safe ASCII: "1" on; "0" or absent off.
inline constexpr char kAsciiSetting[] = "ASCII";

// The option "Texte ASCII pour courriel": read from the settings at load, changed from the menu
// (mnuASCII) or a later start's `--ascii on|off`, and kept in the settings at once. The cycle
// folds with it, and the menu shows it checked.
class AsciiOption {
 public:
  AsciiOption(SettingsStore& store, ConversionCycle& cycle, Form& form, ModalBoxes& boxes)
      : store_(store), cycle_(cycle), form_(form), boxes_(boxes) {}

  // A value that is neither "1" nor "0" leaves the option off, and is told once.
  void load();
  // Turns the option on or off; a store that refuses it is told, and the option holds until the
  // program ends all the same.
  void set(bool on);
  bool on() const { return cycle_.folding() == Folding::Ascii; }

 private:
  void apply(bool on);

  SettingsStore& store_;
  ConversionCycle& cycle_;
  Form& form_;
  ModalBoxes& boxes_;
};

}  // namespace zumaro
