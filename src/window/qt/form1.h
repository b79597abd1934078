#pragma once

#include <QMainWindow>
#include <QTimer>
#include <optional>

#include "window/form.h"
#include "window/form1_events.h"
#include "window/form_frame.h"
#include "window/qt/qt_scheduler.h"
#include "window/settings_store.h"
#include "window/worker.h"

class QAction;
class QMenu;
class QPlainTextEdit;

namespace zumaro::qt {

// The tool's only window on Linux desktops. It builds the widgets, delivers their events to
// Form1Events and does what that asks of the form and its frame.
class Form1 : public QMainWindow, public Form, public FormFrame {
 public:
  // Long work runs on `worker`, which outlives the window.
  Form1(ClipboardAdapter& clipboard, SettingsStore& store, Worker& worker);

  // Form
  std::u16string text1() const override;
  void setText1(std::u16string_view text) override;
  void setText1ReadOnly(bool readOnly) override;
  std::u16string tag() const override { return Tag; }
  void setTag(std::u16string original) override { Tag = std::move(original); }
  void setCommandCaption(std::u16string_view caption) override;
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

  // Where the global shortcut and the later starts' requests come in, and problems are told.
  RequestDoor& door() { return events_.door(); }
  // Where the platform offers it: the focused program's selection is converted in place.
  void convertSelectionWith(FocusedProgram& program) { events_.convertSelectionWith(program, selectionScheduler_); }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenu();
  void applyOuterRectOnceFramed(int triesLeft);
  // What the window manager's frame adds on each side of the client area.
  QMargins frameMargins() const;

  std::u16string Tag;
  QPlainTextEdit* Text1;
  QTimer Timer1;
  QAction* mnuZUMARO;
  QMenu* mnuAIDE;
  QAction* mnuMANUEL;
  QAction* barre;
  QAction* mnuABOUT;
  // What Text1 was given exactly, since the text box turns CR LF into LF.
  std::u16string text1Exact_;
  int text1Revision_ = -1;
  // The outer rectangle asked for before the window manager framed the window.
  std::optional<PixelRect> pendingOuter_;
  QtScheduler scheduler_;
  QtScheduler selectionScheduler_;
  Form1Events events_;
};

}  // namespace zumaro::qt
