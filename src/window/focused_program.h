#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zumaro {

// What a platform does in the program that has the keyboard focus, for the conversion of its
// selection in place (SelectionConversion). It carries out each step it is asked for and decides
// nothing: when to ask, how long to wait and what to give back are the conversion's.
class FocusedProgram {
 public:
  virtual ~FocusedProgram() = default;

  // The text selected in the focused program, when the platform lets it be read without a key
  // (X11: PRIMARY, only while a window of the focused program owns it); none otherwise, and
  // none for a selection another program keeps after losing the focus.
  virtual std::optional<std::u16string> ownSelection() = 0;
  // Gets ready to send keys, which may take the user's leave (GNOME's Wayland session, where the
  // desktop lends its keyboard through its portal once the user agrees). `ready` is called once,
  // at once when nothing is to be asked, else from the event loop: with what the user is told
  // when no key can be sent, or nothing.
  virtual void prepareKeys(std::function<void(std::optional<std::u16string> problem)> ready) = 0;
  // Whether keys the user still holds may turn the keys sent into others without keysHeld()
  // seeing them (GNOME's Wayland windows): the copy key is then sent again until it copies.
  // Asked after prepareKeys(), for the run it began.
  virtual bool heldKeysUnseen() = 0;
  // Whether a key the user pressed (the shortcut's Super, Ctrl) is still held down.
  virtual bool keysHeld() = 0;
  // Sends the release of every key still held down, so that none is left pressed.
  virtual void releaseHeldKeys() = 0;
  // Sends the copy key (Ctrl+Insert, which never interrupts a terminal) to the focused program.
  // Throws zumaro::Failure with a description for the user when the key cannot reach it (on
  // Windows, a program running with higher rights).
  virtual void sendCopyKey() = 0;
  // Sends the paste key (Shift+Insert); throws as sendCopyKey() does.
  virtual void sendPasteKey() = 0;
  // Puts `text` alone where the paste key takes it from: the clipboard, and on X11 PRIMARY too
  // unless the focused program owns it (its selection would go with it).
  // `read` is called once from the event loop when a program has read it whole, never from
  // inside this call. Throws zumaro::Failure with a description for the user.
  virtual void offer(std::u16string_view text, std::function<void()> read) = 0;
  // No longer tells when the offered text is read; what the clipboard holds is not touched.
  virtual void withdraw() = 0;
  // Tells the user something without a box that takes the focus from the focused program.
  virtual void tell(std::u16string_view text) = 0;
};

}  // namespace zumaro
