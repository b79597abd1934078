#include "window/qt/form1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextDocument>
#include <algorithm>

#include "window/qt/qt_text.h"
#include "window/texts.h"
#include "window/x11/x11_window_state.h"

namespace zumaro::qt {
namespace {

// The classic desktop colour and scroll-bar colour, behind the form and its text box.
const QColor kDesktopColour(58, 110, 165);
const QColor kScrollBarColour(212, 208, 200);

// How long to wait for the window manager to frame the window before trusting its size.
constexpr int kFrameWaitTries = 120;  // 3 s: a busy machine may frame it late
constexpr int kFrameWaitStepMs = 25;

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Critical:
      return QMessageBox::Critical;
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

PixelRect ToPixelRect(const QRect& rect) {
  return {.left = rect.x(), .top = rect.y(), .width = rect.width(), .height = rect.height()};
}

// The locale's long time format without the time zone: hours, minutes and seconds.
QString TimeFormat(const QLocale& locale) {
  QString format = locale.timeFormat(QLocale::LongFormat);
  format.remove(QLatin1Char('t'));
  return format.trimmed();
}

}  // namespace

Form1::Form1(ClipboardAdapter& clipboard, SettingsStore& store, Worker& worker)
    : Text1(new QPlainTextEdit), events_(clipboard, *this, *this, store, worker, scheduler_) {
  setObjectName("form1");
  setWindowTitle(ToQString(texts::kFormCaption));
  setWindowIcon(QIcon(":/icons/zumaro.png"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);

  auto* client = new QWidget;
  QPalette desktop = client->palette();
  desktop.setColor(QPalette::Window, kDesktopColour);
  client->setPalette(desktop);
  client->setAutoFillBackground(true);
  setCentralWidget(client);

  Text1->setParent(client);
  Text1->setObjectName("Text1");
  Text1->setToolTip(ToQString(texts::kText1Tooltip));
  Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette text = Text1->palette();
  text.setColor(QPalette::Base, kScrollBarColour);
  text.setColor(QPalette::Text, Qt::black);
  Text1->setPalette(text);

  buildMenu();

  Timer1.setObjectName("Timer1");
  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, [this] { events_.timer(); });

  x11::SkipTaskbar(*this);
  const auto followScreen = [this](QScreen* screen) {
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { events_.screensChanged(); });
  };
  for (QScreen* screen : QGuiApplication::screens()) followScreen(screen);
  connect(qApp, &QGuiApplication::screenAdded, this, [this, followScreen](QScreen* screen) {
    followScreen(screen);
    events_.screensChanged();
  });
  connect(qApp, &QGuiApplication::screenRemoved, this, [this] { events_.screensChanged(); });
  events_.load();
  Timer1.start();
}

void Form1::buildMenu() {
  mnuZUMARO = menuBar()->addAction(ToQString(texts::kCaptionKill));
  mnuZUMARO->setObjectName("mnuZUMARO");
  connect(mnuZUMARO, &QAction::triggered, this, [this] { events_.mnuZUMARO_Click(); });

  // Next to the command it changes, where a user looking for a setting opens the menus.
  mnuOPTIONS = menuBar()->addMenu(ToQString(texts::kCaptionOptions));
  mnuOPTIONS->setObjectName("mnuOPTIONS");
  mnuASCII = mnuOPTIONS->addAction(ToQString(texts::kCaptionAscii));
  mnuASCII->setObjectName("mnuASCII");
  mnuASCII->setCheckable(true);
  // The option decides the check mark: the click only asks for it.
  connect(mnuASCII, &QAction::triggered, this, [this] {
    mnuASCII->setChecked(!mnuASCII->isChecked());
    events_.mnuASCII_Click();
  });

  mnuAIDE = menuBar()->addMenu(ToQString(texts::kCaptionAide));
  mnuAIDE->setObjectName("mnuAIDE");
  mnuMANUEL = mnuAIDE->addAction(ToQString(texts::kCaptionManuel));
  mnuMANUEL->setObjectName("mnuMANUEL");
  mnuMANUEL->setShortcut(QKeySequence(Qt::Key_F1));
  mnuMANUEL->setShortcutContext(Qt::WindowShortcut);
  connect(mnuMANUEL, &QAction::triggered, this, [this] { events_.mnuMANUEL_Click(); });
  barre = mnuAIDE->addSeparator();
  barre->setObjectName("barre");
  mnuABOUT = mnuAIDE->addAction(ToQString(texts::kCaptionAbout));
  mnuABOUT->setObjectName("mnuABOUT");
  connect(mnuABOUT, &QAction::triggered, this, [this] { events_.mnuABOUT_Click(); });
  // F1 must work whichever control has the focus, the menu being closed.
  addAction(mnuMANUEL);
}

std::u16string Form1::text1() const {
  // Untouched since it was set: give back the exact text, line ends included.
  if (Text1->document()->revision() == text1Revision_) return text1Exact_;
  return FromQString(Text1->toPlainText());
}

void Form1::setText1(std::u16string_view text) {
  text1Exact_ = text;
  Text1->setPlainText(ToQString(text));
  text1Revision_ = Text1->document()->revision();
}

void Form1::setText1ReadOnly(bool readOnly) { Text1->setReadOnly(readOnly); }

void Form1::setCommandCaption(std::u16string_view caption) { mnuZUMARO->setText(ToQString(caption)); }

void Form1::setAsciiChecked(bool checked) { mnuASCII->setChecked(checked); }

void Form1::messageBox(std::u16string_view prompt, MessageIcon icon, std::u16string_view title) {
  QMessageBox box(BoxIcon(icon), ToQString(title), ToQString(prompt).replace("\r\n", "\n"), QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QMargins Form1::frameMargins() const {
  if (const std::optional<QMargins> extents = x11::FrameExtents(*this)) {
    // The window manager counts in the screen's pixels, Qt's geometry in scaled ones.
    const qreal ratio = devicePixelRatioF();
    return {qRound(extents->left() / ratio), qRound(extents->top() / ratio), qRound(extents->right() / ratio),
            qRound(extents->bottom() / ratio)};
  }
  const QRect frame = frameGeometry();
  const QRect client = geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

PixelRect Form1::outerRect() const { return ToPixelRect(geometry().marginsAdded(frameMargins())); }

void Form1::setOuterRect(const PixelRect& outer) {
  const QMargins margins = frameMargins();
  const QRect client = QRect(outer.left, outer.top, outer.width, outer.height).marginsRemoved(margins);
  // The client's own rectangle: the window manager puts the frame around it where it was.
  setGeometry(client.left(), client.top(), std::max(1, client.width()), std::max(1, client.height()));
  // Until the window manager has framed the window, its frame's size is not known.
  if (!isVisible() || margins.isNull()) pendingOuter_ = outer;
}

void Form1::applyOuterRectOnceFramed(int triesLeft) {
  if (!pendingOuter_) return;
  if (frameMargins().isNull() && triesLeft > 0) {
    QTimer::singleShot(kFrameWaitStepMs, this, [this, triesLeft] { applyOuterRectOnceFramed(triesLeft - 1); });
    return;
  }
  setOuterRect(*pendingOuter_);
  // Framed or not by now, the window keeps this size: a later show asks for nothing more.
  pendingOuter_.reset();
}

std::vector<PixelRect> Form1::workAreas() const {
  std::vector<PixelRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.push_back(ToPixelRect(screen->availableGeometry()));
  return areas;
}

double Form1::dotsPerInch() const {
  const QScreen* shown = screen();
  return shown != nullptr ? shown->logicalDotsPerInch() : 96.0;
}

std::vector<Monitor> Form1::monitors() const {
  std::vector<Monitor> monitors;
  const QScreen* primary = QGuiApplication::primaryScreen();
  const auto add = [&monitors](const QScreen& screen) {
    monitors.push_back({.area = ToPixelRect(screen.geometry()), .dotsPerInch = screen.logicalDotsPerInch()});
  };
  if (primary != nullptr) add(*primary);
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) add(*screen);
  }
  return monitors;
}

void Form1::setText1Rect(const PixelRect& rect) {
  // A tall title bar or menu bar leaves less than the margins allow: Text1 stays inside.
  const QSize client = centralWidget()->size();
  Text1->setGeometry(rect.left, rect.top, std::min(rect.width, client.width()), std::min(rect.height, client.height()));
}

void Form1::stayOnTop() {
  x11::KeepAbove(*this);
  raise();
}

std::optional<std::u16string> Form1::executableDate() const {
  const QDateTime modified = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
  if (!modified.isValid()) return std::nullopt;
  const QLocale locale = QLocale::system();
  return FromQString(locale.toString(modified.date(), QLocale::ShortFormat) + ' ' +
                     modified.time().toString(TimeFormat(locale)));
}

void Form1::comeForward() {
  if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  raise();
  activateWindow();
}

bool Form1::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      applyOuterRectOnceFramed(kFrameWaitTries);
      break;
    case QEvent::WindowActivate:
      events_.activate();
      break;
    default:
      break;
  }
  return QMainWindow::event(event);
}

void Form1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  events_.resize();
}

void Form1::closeEvent(QCloseEvent* event) {
  Timer1.stop();
  events_.unload();
  event->accept();
  // A tool window's closing does not end the application by itself.
  QCoreApplication::quit();
}

}  // namespace zumaro::qt
