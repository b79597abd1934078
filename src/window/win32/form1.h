#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "window/form.h"
#include "window/form1_events.h"
#include "window/form_frame.h"
#include "window/settings_store.h"
#include "window/win32/handles.h"
#include "window/win32/win32_clipboard.h"
#include "window/win32/win32_focused_program.h"
#include "window/win32/win32_scheduler.h"
#include "window/win32/win32_worker.h"

namespace zumaro::win32 {

// Menu command identifiers.
enum : WORD { kMnuZUMARO = 101, kMnuMANUEL = 102, kMnuABOUT = 103, kMnuASCII = 104 };

// The tool's only window on Windows. It builds the window and its controls, delivers their
// messages to Form1Events and does what that asks of the form and its frame.
class Form1 : public Form, public FormFrame {
 public:
  // Throws zumaro::Failure with the system's description when the window, its menu or its
  // clipboard cannot be made.
  Form1(HINSTANCE instance, SettingsStore& store);
  ~Form1() override;
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  // Runs the load, then shows the window, active or not; throws zumaro::Failure when its timer
  // cannot be set or its settings cannot be read.
  void show(bool activate = true);
  // Delivers messages until the user closes the window; returns the exit code.
  int run();

  // The window's class, by which a later start finds the running window.
  static constexpr wchar_t kWindowClass[] = L"ZumaroForm1";
  // Where the global hotkey and the later starts' requests come in, and problems are told.
  RequestDoor& door() { return events_->door(); }
  // Registers a global hotkey on the window: WM_HOTKEY then asks the door for `kind` (Kill or
  // KillSelection, one key each). Returns ERROR_SUCCESS, or the system's reason
  // (ERROR_HOTKEY_ALREADY_REGISTERED: another program holds the key).
  DWORD takeHotKey(RequestKind kind, UINT modifiers, UINT virtualKey);

  HWND hwnd() const { return form1; }
  HWND text1Handle() const { return Text1; }
  HMENU menu() const { return menu_; }

  // Form
  std::u16string text1() const override;
  void setText1(std::u16string_view text) override;
  void setText1ReadOnly(bool readOnly) override;
  std::u16string tag() const override { return Tag; }
  void setTag(std::u16string original) override { Tag = std::move(original); }
  void setCommandCaption(std::u16string_view caption) override;
  void setAsciiChecked(bool checked) override;
  void messageBox(std::u16string_view prompt, MessageIcon icon, std::u16string_view title) override;

  // FormFrame
  PixelRect outerRect() const override;
  void setOuterRect(const PixelRect& outer) override;
  std::vector<PixelRect> workAreas() const override;
  double dotsPerInch() const override;
  std::vector<Monitor> monitors() const override;
  void setText1Rect(const PixelRect& rect) override;
  void stayOnTop() override;
  void comeForward() override;
  std::optional<std::u16string> executableDate() const override;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // False when Text1 cannot be made; the reason is kept in createFailure_.
  bool createControls();
  // Gives Text1 the system's message font at the dpi of the window's monitor.
  void fitFontToDpi();
  // Moves the window without taking the rectangle's size as a new size in twips.
  void placeKeepingTwips(const PixelRect& outer);

  HINSTANCE instance_;
  SettingsStore& store_;
  HWND form1 = nullptr;
  HWND Text1 = nullptr;
  HWND tooltip_ = nullptr;
  // The window's menu bar, which the window destroys with itself.
  HMENU menu_ = nullptr;
  UniqueAccelerators accelerators_;
  UniqueFont font_;
  UINT fontDpi_ = 0;
  // The dpi of the monitor the window is on, as Windows last told it.
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  // The window's outer size in twips, which it keeps from one monitor to the next.
  SizeTwips sizeTwips_;
  // The load is placing the window from the stored twips.
  bool placingStored_ = false;
  bool keepingTwips_ = false;
  std::u16string createFailure_;
  // The user asked for the window to close: the program ends with it.
  bool closedByUser_ = false;
  // The hotkeys taken, by their id: the RequestKind's number plus one.
  unsigned hotKeys_ = 0;
  std::u16string Tag;
  // What Text1 was given exactly: the text box needs CR LF where the clipboard may hold LF.
  std::u16string text1Exact_;
  std::unique_ptr<Win32Clipboard> clipboard_;
  std::unique_ptr<Win32Worker> worker_;
  std::unique_ptr<Win32Scheduler> scheduler_;
  // Where the selection is converted in place; none when its windows could not be made.
  std::unique_ptr<Win32FocusedProgram> focusedProgram_;
  std::unique_ptr<Form1Events> events_;
};

// Builds form1, shows it (not active when `activate` is false, so that the focus stays in the
// program the user works in), gives it to `shown` and delivers its messages until the user
// closes it; returns the exit code. A start that fails is told in a box of its own (texts::kCannotStart)
// that stays until the user dismisses it, and gives 1.
int RunForm1(HINSTANCE instance, SettingsStore& store, const std::function<void(Form1&)>& shown = {},
             bool activate = true);

}  // namespace zumaro::win32
