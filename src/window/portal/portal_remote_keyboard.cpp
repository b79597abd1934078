#include "window/portal/portal_remote_keyboard.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>
#include <utility>

#include "window/portal/portal_request.h"
#include "window/qt/qt_text.h"
#include "window/texts.h"

namespace zumaro::portal {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
constexpr uint kKeyboard = 1;  // the device types' bit for a keyboard
constexpr uint kCancelled = 1;
// How long the portal may take to pass a key on.
constexpr int kMostKeyWaitMs = 500;
// Longer than the conversion waits for the user's answer.
constexpr qint64 kAskAgainAfterMs = 90000;

}  // namespace

PortalRemoteKeyboard::PortalRemoteKeyboard(QObject* parent) : QObject(parent) {}

PortalRemoteKeyboard::~PortalRemoteKeyboard() { closeSession(); }

void PortalRemoteKeyboard::obtain(std::function<void(std::optional<std::u16string>)> ready) {
  if (state_ == State::Lent) {
    ready(std::nullopt);
    return;
  }
  waiters_.push_back(std::move(ready));
  // A question unanswered for long (a portal gone from the bus answers nothing) is asked again.
  if (state_ == State::Asking && sinceAsked_.elapsed() < kAskAgainAfterMs) return;
  closeSession();
  state_ = State::Asking;
  sinceAsked_.start();
  ++asked_;
  createSession();
}

void PortalRemoteKeyboard::createSession() {
  const QString token = QStringLiteral("zumaro_keys_open%1").arg(asked_);
  const QVariantMap options{{QStringLiteral("handle_token"), token},
                            {QStringLiteral("session_handle_token"), QStringLiteral("zumaro_keys%1").arg(asked_)}};
  PortalRequest::Ask(
      kInterface, QStringLiteral("CreateSession"), {options}, token, this,
      [this, asked = asked_](uint code, const QVariantMap& results, const QString& error) {
        if (asked != asked_) return;  // a question asked again since
        if (!went(code, error)) return;
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        session_ = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
        if (!went(session_.isEmpty() ? 2u : 0u, QStringLiteral("CreateSession: no session_handle"))) {
          return;
        }
        QDBusConnection::sessionBus().connect(kService, session_, kSessionInterface, QStringLiteral("Closed"), this,
                                              SLOT(onClosed(QDBusMessage)));
        selectDevices();
      });
}

void PortalRemoteKeyboard::selectDevices() {
  const QString token = QStringLiteral("zumaro_keys_devices%1").arg(asked_);
  const QVariantMap options{{QStringLiteral("handle_token"), token}, {QStringLiteral("types"), kKeyboard}};
  PortalRequest::Ask(kInterface, QStringLiteral("SelectDevices"),
                     {QVariant::fromValue(QDBusObjectPath(session_)), options}, token, this,
                     [this, asked = asked_](uint code, const QVariantMap&, const QString& error) {
                       if (asked != asked_) return;
                       if (went(code, error)) startSession();
                     });
}

// The desktop asks the user here, in a dialog of its own.
void PortalRemoteKeyboard::startSession() {
  const QString token = QStringLiteral("zumaro_keys_start%1").arg(asked_);
  const QVariantMap options{{QStringLiteral("handle_token"), token}};
  PortalRequest::Ask(kInterface, QStringLiteral("Start"),
                     {QVariant::fromValue(QDBusObjectPath(session_)), QString(), options}, token, this,
                     [this, asked = asked_](uint code, const QVariantMap& results, const QString& error) {
                       if (asked != asked_) return;
                       if (!went(code, error)) return;
                       const uint devices = results.value(QStringLiteral("devices")).toUInt();
                       if (!went((devices & kKeyboard) != 0 ? 0u : 2u, QStringLiteral("Start: no keyboard"))) return;
                       state_ = State::Lent;
                       answerWaiters(std::nullopt);
                     });
}

bool PortalRemoteKeyboard::went(uint code, const QString& error) {
  if (code == 0) return true;
  closeSession();
  state_ = State::None;
  if (code == kCancelled) {
    answerWaiters(std::u16string(texts::kKeyboardRefusedByUser));
  } else {
    answerWaiters(KeyboardNotLentText(qt::FromQString(error.isEmpty() ? QStringLiteral("%1").arg(code) : error)));
  }
  return false;
}

bool PortalRemoteKeyboard::sendKeys(std::uint32_t modifierKeysym, std::uint32_t keysym) {
  if (state_ != State::Lent) return false;
  // The releases go whatever became of the presses, so that no key is left down.
  bool taken = key(modifierKeysym, true);
  if (taken) taken = key(keysym, true) && key(keysym, false);
  taken = key(modifierKeysym, false) && taken;
  if (!taken) {
    closeSession();
    state_ = State::None;
  }
  return taken;
}

// Each key once the portal has passed the one before on: it hands calls on to the desktop
// without keeping their order, and a release overtaken by its press leaves the key down.
bool PortalRemoteKeyboard::key(std::uint32_t keysym, bool pressed) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("NotifyKeyboardKeysym"));
  call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap() << static_cast<int>(keysym)
       << static_cast<uint>(pressed ? 1 : 0);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, kMostKeyWaitMs).type() == QDBusMessage::ReplyMessage;
}

void PortalRemoteKeyboard::onClosed(const QDBusMessage& signal) {
  if (signal.path() != session_) return;
  QDBusConnection::sessionBus().disconnect(kService, session_, kSessionInterface, QStringLiteral("Closed"), this,
                                           SLOT(onClosed(QDBusMessage)));
  session_.clear();
  state_ = State::None;
}

void PortalRemoteKeyboard::answerWaiters(const std::optional<std::u16string>& problem) {
  for (auto& waiter : std::exchange(waiters_, {})) waiter(problem);
}

void PortalRemoteKeyboard::closeSession() {
  if (session_.isEmpty()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.disconnect(kService, session_, kSessionInterface, QStringLiteral("Closed"), this, SLOT(onClosed(QDBusMessage)));
  bus.send(QDBusMessage::createMethodCall(kService, session_, kSessionInterface, QStringLiteral("Close")));
  session_.clear();
}

}  // namespace zumaro::portal
