// The clipboard contract (clipboard_contract.h) on the Linux clipboards, X11 and Wayland, and
// what only they do, run against the real adapters inside a desktop session:
// tests/e2e/clipboard_contract.sh starts the session and names the programs that copy.
#include "contract/clipboard_contract.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/data_control_paste.h"
#include "window/clipboard_adapter.h"
#include "window/qt/qt_worker.h"
#include "window/wayland/wayland_clipboard.h"
#include "window/x11/x11_clipboard.h"

namespace zumaro {
namespace {

using testing::Offer;
using testing::Offers;

// Runs the event loop until `done` holds, for at most a few seconds.
bool Await(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// What the Linux clipboards share: the formats' names, and other programs that copy and paste
// them, each started with the bytes it offers in files, exactly.
template <typename Session>
class LinuxHarness {
 public:
  static constexpr char kText[] = "UTF8_STRING";
  static constexpr char kHtml[] = "text/html";
  static constexpr char kPicture[] = "image/png";
  static constexpr bool kBlocksRoundedUp = false;

  static std::string TextBytes(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size())).toUtf8().toStdString();
  }
  static std::string PictureBytes() {
    std::string png = "\x89PNG\r\n\x1a\n";
    for (int i = 0; i < 70000; ++i) png += static_cast<char>(i * 7);  // more than one X11 piece
    return png;
  }
  static Offer SecretMark() { return {"x-kde-passwordManagerHint", "secret"}; }

  ~LinuxHarness() {
    for (auto& program : programs_) {
      program->kill();
      program->waitForFinished();
    }
  }

  bool await(const std::function<bool()>& done) { return Await(done); }

  void copy(const Offers& offers) {
    QStringList arguments = Session::OfferCommand();
    const QString program = arguments.takeFirst();
    arguments << "--files";
    for (const auto& [name, bytes] : offers) {
      auto file = std::make_unique<QTemporaryFile>();
      ASSERT_TRUE(file->open());
      file->write(bytes.data(), qint64(bytes.size()));
      file->flush();
      arguments << QString::fromStdString(name) << file->fileName();
      files_.push_back(std::move(file));
    }
    auto offering = std::make_unique<QProcess>();
    offering->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    offering->start(program, arguments);
    ASSERT_TRUE(offering->waitForStarted());
    programs_.push_back(std::move(offering));
  }

  // What another program pastes, while the event loop serves it.
  std::string paste(const std::string& format) {
    const QStringList command = Session::PasteCommand(QString::fromStdString(format));
    QProcess program;
    program.start(command.front(), command.mid(1));
    Await([&] { return program.state() == QProcess::NotRunning; });
    return program.readAllStandardOutput().toStdString();
  }

 private:
  std::vector<std::unique_ptr<QProcess>> programs_;
  std::vector<std::unique_ptr<QTemporaryFile>> files_;
};

// Another program that copies, through X11 and XWayland.
class X11Session : public LinuxHarness<X11Session> {
 public:
  static constexpr char kName[] = "X11";
  static bool Available() { return !Environment("ZUMARO_X11_OFFER").empty() && !Environment("DISPLAY").empty(); }

  X11Session() : clipboard_(x11::X11Clipboard::Connect(worker_)) {}
  ClipboardAdapter& adapter() { return *clipboard_; }

  static QStringList OfferCommand() {
    return {"/usr/bin/python3", QString::fromStdString(Environment("ZUMARO_X11_OFFER"))};
  }
  static QStringList PasteCommand(const QString& type) {
    return {"xclip", "-o", "-selection", "clipboard", "-t", type};
  }

 private:
  qt::QtWorker worker_;
  std::unique_ptr<x11::X11Clipboard> clipboard_;
};

// Another program that copies through the compositor's data-control protocol.
class WaylandSession : public LinuxHarness<WaylandSession> {
 public:
  static constexpr char kName[] = "Wayland";
  static bool Available() { return !Environment("ZUMARO_WL_OFFER").empty() && !Environment("WAYLAND_DISPLAY").empty(); }

  WaylandSession() : clipboard_(wayland::WaylandClipboard::Connect(worker_)) {}
  ClipboardAdapter& adapter() { return *clipboard_; }

  static QStringList OfferCommand() { return {QString::fromStdString(Environment("ZUMARO_WL_OFFER"))}; }
  static QStringList PasteCommand(const QString& type) { return {"wl-paste", "--no-newline", "--type", type}; }

 private:
  qt::QtWorker worker_;
  std::unique_ptr<wayland::WaylandClipboard> clipboard_;
};

using Sessions = ::testing::Types<X11Session, WaylandSession>;

}  // namespace

namespace testing {
INSTANTIATE_TYPED_TEST_SUITE_P(Linux, ClipboardContract, Sessions, HarnessNames);
}  // namespace testing

namespace {

// What only the Linux clipboards do: their text formats' names and encodings.
template <typename Session>
class LinuxClipboardContract : public testing::ClipboardContract<Session> {};
TYPED_TEST_SUITE(LinuxClipboardContract, Sessions, testing::HarnessNames);

TYPED_TEST(LinuxClipboardContract, TextOfferedUnderAnyOfItsNamesIsDecodedByItsEncoding) {
  struct Case {
    const char* what;
    Offers offers;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {"UTF-8 as a MIME type", {{"text/plain;charset=utf-8", "Ça coûte 3 €"}}, u"Ça coûte 3 €"},
      {"Latin-1 offered only as STRING", {{"STRING", "No\xEBl \xE0 \xE9t\xE9"}}, u"Noël à été"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    this->copy(c.offers);
    const Fetched fetched = this->fetch();
    ASSERT_TRUE(fetched.snapshot.has_value()) << this->Narrow(fetched.failure);
    EXPECT_TRUE(fetched.snapshot->hasText);
    EXPECT_EQ(fetched.snapshot->text, c.text);
    for (const auto& [name, bytes] : c.offers) EXPECT_NE(this->Listed(*fetched.snapshot, name), nullptr) << name;
  }
}

TYPED_TEST(LinuxClipboardContract, WhatIsWrittenIsOfferedUnderUtf8NamesOnly) {
  this->copy({{"UTF8_STRING", "avant"}});
  const std::u16string text = u"Eleve a Noel";
  const std::unique_ptr<PreparedText> prepared = this->adapter().preparer()(text);
  this->adapter().write(text, *prepared, {});
  const Fetched fetched = this->fetch();
  ASSERT_TRUE(fetched.snapshot.has_value());
  for (const ClipboardFormat& format : fetched.snapshot->formats) {
    EXPECT_TRUE(format.name.starts_with("text/plain") || format.name == "UTF8_STRING")
        << format.name << ": plain UTF-8 text only";
  }
}

// What only the Wayland clipboard does: the compositor passes a paste on to the source it was
// asked of, which may already have been replaced by the time it arrives.
template <typename Session>
class WaylandClipboardContract : public testing::ClipboardContract<Session> {};
TYPED_TEST_SUITE(WaylandClipboardContract, ::testing::Types<WaylandSession>, testing::HarnessNames);

TYPED_TEST(WaylandClipboardContract, APasteAskedForJustBeforeAWriteGetsTheTextItAskedFor) {
  const std::u16string before = u"Élève à Noël";
  const std::u16string after = u"Eleve a Noel";
  this->adapter().write(before, *this->adapter().preparer()(before), {});
  testing::DataControlPaste paste;
  ASSERT_TRUE(paste.ask("text/plain;charset=utf-8"));
  // The request is on its way to the program when it writes again.
  this->adapter().write(after, *this->adapter().preparer()(after), {});
  EXPECT_TRUE(this->harness().await([&] { return paste.read(); })) << "the paste never ended";
  EXPECT_EQ(paste.bytes(), WaylandSession::TextBytes(before));
  EXPECT_EQ(this->harness().paste("text/plain;charset=utf-8"), WaylandSession::TextBytes(after));
}

}  // namespace
}  // namespace zumaro

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // As zumaro does: a program that stops reading what the clipboard sends it ends that send only.
  std::signal(SIGPIPE, SIG_IGN);
  // The X11 session's clipboard is Qt's own; the Wayland one needs only the event loop.
  if (std::getenv("WAYLAND_DISPLAY") != nullptr) qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
