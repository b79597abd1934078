// What every clipboard adapter must do, run against the real ones inside a desktop session:
// tests/e2e/clipboard_contract.sh starts the session and names the programs that copy.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryFile>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "window/clipboard_adapter.h"
#include "window/qt/qt_clipboard.h"
#include "window/qt/qt_worker.h"
#include "window/wayland/wayland_clipboard.h"
#include "window/x11/x11_clipboard_reader.h"

namespace zumaro {
namespace {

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

// Each offer is a format's name and its bytes.
using Offers = std::vector<std::pair<std::string, std::string>>;

// Another program that copies, through X11 and XWayland.
class X11Session {
 public:
  static constexpr char kName[] = "X11";
  static bool Available() { return !Environment("ZUMARO_X11_OFFER").empty() && !Environment("DISPLAY").empty(); }

  X11Session() : reader_(x11::X11ClipboardReader::Connect(worker_)), clipboard_(reader_.get()) {}
  ClipboardAdapter& adapter() { return clipboard_; }

  static QStringList OfferCommand() {
    return {"/usr/bin/python3", QString::fromStdString(Environment("ZUMARO_X11_OFFER"))};
  }
  static QStringList PasteCommand(const QString& type) {
    return {"xclip", "-o", "-selection", "clipboard", "-t", type};
  }

 private:
  qt::QtWorker worker_;
  std::unique_ptr<x11::X11ClipboardReader> reader_;
  qt::QtClipboard clipboard_;
};

// Another program that copies through the compositor's data-control protocol.
class WaylandSession {
 public:
  static constexpr char kName[] = "Wayland";
  static bool Available() { return !Environment("ZUMARO_WL_OFFER").empty() && !Environment("WAYLAND_DISPLAY").empty(); }

  WaylandSession() : clipboard_(wayland::WaylandClipboard::Connect(worker_)) {
    if (!clipboard_) return;
    notifier_ = std::make_unique<QSocketNotifier>(clipboard_->fd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { clipboard_->dispatch(); });
  }
  ClipboardAdapter& adapter() { return *clipboard_; }

  static QStringList OfferCommand() { return {QString::fromStdString(Environment("ZUMARO_WL_OFFER"))}; }
  static QStringList PasteCommand(const QString& type) { return {"wl-paste", "--no-newline", "--type", type}; }

 private:
  qt::QtWorker worker_;
  std::unique_ptr<wayland::WaylandClipboard> clipboard_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

template <typename Session>
class ClipboardContract : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Session::Available()) GTEST_SKIP() << Session::kName << " session not started";
    session_ = std::make_unique<Session>();
    adapter().watch([this] { ++notices_; });
  }
  void TearDown() override {
    for (auto& program : programs_) {
      program->kill();
      program->waitForFinished();
    }
  }

  ClipboardAdapter& adapter() { return session_->adapter(); }

  // Another program copies; returns once the adapter has told of the change. The bytes go
  // through files, exactly.
  void copy(const Offers& offers) {
    // Notices of what happened before, such as the last test's owner ending, come first.
    QElapsedTimer quiet;
    quiet.start();
    Await([&] { return quiet.elapsed() > 300; });
    const int before = notices_;
    const std::uint64_t sequence = adapter().sequence();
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
    ASSERT_TRUE(Await([&] { return notices_ > before && adapter().sequence() != sequence; }))
        << "no change notice for another program's copy";
  }

  KeptFormats keep(const std::vector<std::string>& names, std::size_t mostBytes) {
    std::optional<KeptFormats> kept;
    adapter().keep(names, mostBytes, [&](KeptFormats result) { kept = std::move(result); });
    EXPECT_TRUE(Await([&] { return kept.has_value(); })) << "the keeping never ended";
    return kept.value_or(KeptFormats{.formats = {}, .lost = true});
  }

  Fetched fetch() {
    std::optional<Fetched> fetched;
    adapter().fetch([&](Fetched result) { fetched = std::move(result); });
    EXPECT_TRUE(Await([&] { return fetched.has_value(); })) << "the fetch never ended";
    return fetched.value_or(Fetched::Failed(u"never fetched"));
  }

  // What another program pastes, while the event loop serves it.
  std::string paste(const QString& type = "UTF8_STRING") {
    const QStringList command = Session::PasteCommand(type);
    QProcess program;
    program.start(command.front(), command.mid(1));
    Await([&] { return program.state() == QProcess::NotRunning; });
    return program.readAllStandardOutput().toStdString();
  }

  static std::vector<std::string> Names(const ClipboardSnapshot& snapshot) {
    std::vector<std::string> names;
    for (const ClipboardFormat& format : snapshot.formats) names.push_back(format.name);
    return names;
  }

  int notices_ = 0;

 private:
  std::unique_ptr<Session> session_;
  std::vector<std::unique_ptr<QProcess>> programs_;
  std::vector<std::unique_ptr<QTemporaryFile>> files_;
};

struct SessionNames {
  template <typename Session>
  static std::string GetName(int) {
    return Session::kName;
  }
};
using Sessions = ::testing::Types<X11Session, WaylandSession>;
TYPED_TEST_SUITE(ClipboardContract, Sessions, SessionNames);

TYPED_TEST(ClipboardContract, AnotherProgramsTextIsFetchedWithEveryFormatItOffers) {
  struct Case {
    const char* what;
    Offers offers;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {"UTF-8", {{"UTF8_STRING", "Élève à Noël"}, {"text/html", "<b>Élève</b>"}}, u"Élève à Noël"},
      {"UTF-8 as a MIME type", {{"text/plain;charset=utf-8", "Ça coûte 3 €"}}, u"Ça coûte 3 €"},
      {"Latin-1 only", {{"STRING", "No\xEBl \xE0 \xE9t\xE9"}}, u"Noël à été"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    this->copy(c.offers);
    const Fetched fetched = this->fetch();
    ASSERT_TRUE(fetched.snapshot.has_value()) << std::string(fetched.failure.begin(), fetched.failure.end());
    EXPECT_TRUE(fetched.snapshot->hasText);
    EXPECT_FALSE(fetched.snapshot->secret);
    EXPECT_EQ(fetched.snapshot->text, c.text);
    const std::vector<std::string> names = this->Names(*fetched.snapshot);
    for (const auto& [name, bytes] : c.offers) {
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " is not listed";
    }
  }
}

TYPED_TEST(ClipboardContract, ASecretOrACopyWithoutTextGivesNoText) {
  this->copy({{"UTF8_STRING", "motdepasse"}, {"x-kde-passwordManagerHint", "secret"}});
  Fetched fetched = this->fetch();
  ASSERT_TRUE(fetched.snapshot.has_value());
  EXPECT_TRUE(fetched.snapshot->secret);
  EXPECT_EQ(fetched.snapshot->text, u"");

  this->copy({{"image/png", "\x89PNG"}});
  fetched = this->fetch();
  ASSERT_TRUE(fetched.snapshot.has_value());
  EXPECT_FALSE(fetched.snapshot->hasText);
  const std::vector<std::string> names = this->Names(*fetched.snapshot);
  EXPECT_NE(std::find(names.begin(), names.end(), "image/png"), names.end());
}

TYPED_TEST(ClipboardContract, WhatIsWrittenIsTheClipboardsOnlyTextForEveryone) {
  this->copy({{"UTF8_STRING", "avant"}, {"text/html", "<i>avant</i>"}});
  const std::u16string text = u"Eleve a Noel \U0001F600";
  const std::uint64_t before = this->adapter().sequence();
  const std::unique_ptr<PreparedText> prepared = this->adapter().preparer()(text);
  this->adapter().write(text, *prepared);
  EXPECT_NE(this->adapter().sequence(), before);
  EXPECT_EQ(this->adapter().holds(text), std::optional<bool>(true));
  EXPECT_EQ(this->adapter().holds(u"autre"), std::optional<bool>(false));

  const Fetched fetched = this->fetch();
  ASSERT_TRUE(fetched.snapshot.has_value());
  EXPECT_EQ(fetched.snapshot->text, text);
  for (const std::string& name : this->Names(*fetched.snapshot)) {
    EXPECT_TRUE(name.starts_with("text/plain") || name == "UTF8_STRING") << name << ": plain UTF-8 text only";
  }
  EXPECT_EQ(this->paste(), "Eleve a Noel \xF0\x9F\x98\x80");
}

TYPED_TEST(ClipboardContract, FormatsKeptBesideTheTextComeBackByteForByte) {
  const std::string html = "<b>\xC3\x89l\xC3\xA8ve</b>";
  std::string png = "\x89PNG\r\n\x1a\n";
  for (int i = 0; i < 70000; ++i) png += static_cast<char>(i * 7);  // more than one X11 piece
  this->copy({{"UTF8_STRING", "Élève"}, {"text/html", html}, {"image/png", png}});
  const std::vector<std::string> names = {"text/html", "image/png"};
  EXPECT_TRUE(this->keep(names, html.size() + png.size() - 1).lost) << "over the bound, nothing is kept";
  const KeptFormats kept = this->keep(names, std::size_t{64} << 20);
  ASSERT_FALSE(kept.lost);
  EXPECT_EQ(kept.formats, (std::vector<FormatBytes>{{"text/html", html}, {"image/png", png}}));

  const std::u16string text = u"Élève";
  const std::unique_ptr<PreparedText> prepared = this->adapter().preparer()(text);
  this->adapter().writeWith(text, *prepared, kept.formats);
  EXPECT_EQ(this->adapter().holds(text), std::optional<bool>(true));
  EXPECT_EQ(this->paste(), "Élève");
  EXPECT_EQ(this->paste("text/html"), html);
  EXPECT_EQ(this->paste("image/png"), png);
  // Kept again from the tool's own clipboard, as a second Kill after Unkill does.
  EXPECT_EQ(this->keep(names, std::size_t{64} << 20).formats, kept.formats);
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
