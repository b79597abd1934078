#include "window/portal/portal_global_shortcuts.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QList>
#include <utility>

#include "window/portal/portal_request.h"
#include "window/portal/portal_trigger.h"

namespace zumaro::portal {

namespace {

// A shortcut as the portal lists it: its id and its properties.
using Listed = std::pair<QString, QVariantMap>;
using ListedShortcuts = QList<Listed>;

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// The session's token names the shortcuts' group in the desktop's settings, so that a key the
// user chose there is found again at the next start.
const QString kSessionToken = QStringLiteral("zumaro");
// Without the portal's word on releases, an Activated that comes sooner than this after the
// last one is the keyboard repeating a key held down: longer than the delay before the first
// repeat, 500 ms on GNOME, 600 ms on KDE Plasma, 660 ms on X11.
constexpr qint64 kRepeatGapMs = 700;

// Whether an error of the version's question says there is no portal with global shortcuts to
// be had: none on the bus, none that could be started, or one without the interface. Any other
// error, a portal too slow to answer among them, leaves the key dead and is told.
bool MeansNoPortal(const QDBusError& error) {
  switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownProperty:
    case QDBusError::InvalidArgs:
      return true;
    default:
      return error.name().startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn."));
  }
}

QDBusMessage PortalCall(const QString& interface, const QString& method) {
  return QDBusMessage::createMethodCall(kService, kPath, interface, method);
}

// The shortcut's id carries its key: another setting is another shortcut to the desktop, which
// then offers that key instead of the one it kept for the former.
QString ShortcutId(const QString& name, const QString& trigger) { return name + QLatin1Char(' ') + trigger; }

// The key the portal lists for the shortcut `id` in a Response's results: null when the
// shortcut is not listed, empty when it is listed without a key.
QString ListedTrigger(const QVariantMap& results, const QString& id) {
  const QVariant listed = results.value(QStringLiteral("shortcuts"));
  if (!listed.canConvert<QDBusArgument>()) return {};
  const auto shortcuts = qdbus_cast<ListedShortcuts>(listed.value<QDBusArgument>());
  for (const Listed& shortcut : shortcuts) {
    if (shortcut.first != id) continue;
    const QString description = shortcut.second.value(QStringLiteral("trigger_description")).toString();
    return description.isNull() ? QStringLiteral("") : description;
  }
  return {};
}

}  // namespace

PortalGlobalShortcuts::PortalGlobalShortcuts(std::vector<Shortcut> shortcuts,
                                             std::function<void(Answer, const QString&)> failed, QObject* parent)
    : QObject(parent), failed_(std::move(failed)) {
  qDBusRegisterMetaType<Listed>();
  qDBusRegisterMetaType<ListedShortcuts>();
  asked_.reserve(shortcuts.size());
  for (Shortcut& shortcut : shortcuts) {
    const QString trigger = QString::fromStdString(PortalTrigger(shortcut.key));
    const QString id = ShortcutId(shortcut.name, trigger);
    asked_.push_back(Asked{.shortcut = std::move(shortcut), .id = id, .trigger = trigger, .sinceActivated = {}});
  }
}

PortalGlobalShortcuts::~PortalGlobalShortcuts() { closeSession(); }

void PortalGlobalShortcuts::start() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    fail(Answer::Absent, bus.lastError().message());
    return;
  }
  // The slots take the whole message and read its arguments: QtDBus matches a slot's own
  // argument types only once it has registered them, which it does lazily.
  if (!bus.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage))) ||
      !bus.connect(kService, kPath, kInterface, QStringLiteral("Deactivated"), this,
                   SLOT(onDeactivated(QDBusMessage)))) {
    fail(Answer::Refused, QStringLiteral("Activated: ") + bus.lastError().message());
    return;
  }
  QDBusMessage probe = PortalCall(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  probe << kInterface << QStringLiteral("version");
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(probe), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    const QDBusPendingReply<QDBusVariant> version = *finished;
    if (version.isError()) {
      if (MeansNoPortal(version.error())) {
        fail(Answer::Absent, version.error().message());
      } else {
        fail(Answer::Refused, QStringLiteral("version: ") + version.error().message());
      }
      return;
    }
    step_ = Step::Opening;
    createSession();
  });
}

// The shortcut goes with the session's creation as well as with BindShortcuts: the portal of
// KDE Plasma 5 makes shortcuts only from the former, and opens its settings page at the latter.
void PortalGlobalShortcuts::createSession() {
  const QString handleToken = step_ == Step::Opening ? QStringLiteral("zumaro_open") : QStringLiteral("zumaro_reopen");
  const QVariantMap options{{QStringLiteral("handle_token"), handleToken},
                            {QStringLiteral("session_handle_token"), kSessionToken},
                            {QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts())}};
  request(QStringLiteral("CreateSession"), {options}, handleToken);
}

// Keys the desktop's settings already hold for the shortcuts are listed: they are taken as they
// are, since BindShortcuts opens a settings page or a dialog on most desktops.
void PortalGlobalShortcuts::listShortcuts() {
  step_ = Step::Listing;
  const QString handleToken = QStringLiteral("zumaro_list");
  const QVariantMap options{{QStringLiteral("handle_token"), handleToken}};
  request(QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(session_)), options}, handleToken);
}

void PortalGlobalShortcuts::bindShortcuts() {
  step_ = Step::Binding;
  const QString handleToken = QStringLiteral("zumaro_bind");
  const QVariantMap options{{QStringLiteral("handle_token"), handleToken}};
  request(QStringLiteral("BindShortcuts"),
          {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts()), QString(), options},
          handleToken);
}

QList<std::pair<QString, QVariantMap>> PortalGlobalShortcuts::shortcuts() const {
  QList<std::pair<QString, QVariantMap>> shortcuts;
  for (const Asked& asked : asked_) {
    shortcuts.append({asked.id,
                      {{QStringLiteral("description"), asked.shortcut.description},
                       {QStringLiteral("preferred_trigger"), asked.trigger}}});
  }
  return shortcuts;
}

bool PortalGlobalShortcuts::listsEvery(const QVariantMap& results) const {
  for (const Asked& asked : asked_) {
    if (ListedTrigger(results, asked.id).isNull()) return false;
  }
  return true;
}

void PortalGlobalShortcuts::closeSession() {
  if (session_.isEmpty()) return;
  QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
      kService, session_, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
  session_.clear();
}

void PortalGlobalShortcuts::request(const QString& method, const QList<QVariant>& arguments,
                                    const QString& handleToken) {
  PortalRequest::Ask(kInterface, method, arguments, handleToken, this,
                     [this](uint code, const QVariantMap& results, const QString& error) {
                       if (error.isEmpty()) {
                         answered(code, results);
                       } else {
                         fail(Answer::Refused, error);
                       }
                     });
}

void PortalGlobalShortcuts::answered(uint code, const QVariantMap& results) {
  const QString method = step_ == Step::Binding   ? QStringLiteral("BindShortcuts")
                         : step_ == Step::Listing ? QStringLiteral("ListShortcuts")
                                                  : QStringLiteral("CreateSession");
  if (code == 2 && (step_ == Step::Opening || step_ == Step::Reopening)) {
    // No session at all, and no one asked: a back end that cannot serve this desktop (Debian
    // hands global shortcuts to KDE's outside Plasma too), not a refusal.
    fail(Answer::Absent, method + QStringLiteral(": 2, the portal's back end serves no session here"));
    return;
  }
  if (code != 0) {
    // 1: the user cancelled; 2: the portal failed otherwise.
    fail(Answer::Refused, method + QStringLiteral(": %1").arg(code));
    return;
  }
  if (step_ == Step::Opening || step_ == Step::Reopening) {
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    session_ = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
    if (session_.isEmpty()) {
      fail(Answer::Refused, method + QStringLiteral(": 0, session_handle absent"));
      return;
    }
  }
  const bool listsEvery = this->listsEvery(results);
  // Most portals make the session alone, and their settings may hold keys for it already.
  if (!listsEvery && (step_ == Step::Opening || step_ == Step::Reopening)) {
    listShortcuts();
    return;
  }
  if (!listsEvery && step_ == Step::Listing) {
    bindShortcuts();
    return;
  }
  if (step_ == Step::Opening) {
    // KDE Plasma 5 lists the keys asked for even when another program holds one; the session
    // made again lists the keys the desktop kept.
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto* closing = new QDBusPendingCallWatcher(
        bus.asyncCall(QDBusMessage::createMethodCall(
            kService, session_, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close"))),
        this);
    session_.clear();
    connect(closing, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
      finished->deleteLater();
      step_ = Step::Reopening;
      createSession();
    });
    return;
  }
  step_ = Step::Done;
  for (Asked& asked : asked_) {
    const QString listed = ListedTrigger(results, asked.id);
    if (listed.isNull()) {
      answer(asked, Answer::Refused, method + QStringLiteral(": 0, « %1 » absent").arg(asked.id));
    } else if (listed.isEmpty()) {
      answer(asked, Answer::Unbound);
    } else {
      asked.bound = true;
      answer(asked, Answer::Bound, listed);
    }
  }
}

void PortalGlobalShortcuts::onActivated(const QDBusMessage& signal) {
  Asked* asked = shortcutOf(signal);
  if (asked == nullptr || !asked->bound) return;
  // A key held down comes again and again before its one release. Some portals never tell of
  // the release: until this one has, a pause longer than the keyboard's repeats ends a press.
  const bool repeat = asked->down && (asked->releasesTold || asked->sinceActivated.elapsed() < kRepeatGapMs);
  asked->sinceActivated.start();
  asked->down = true;
  if (!repeat) asked->shortcut.pressed();
}

void PortalGlobalShortcuts::onDeactivated(const QDBusMessage& signal) {
  Asked* asked = shortcutOf(signal);
  if (asked == nullptr) return;
  asked->down = false;
  asked->releasesTold = true;
}

// Activated and Deactivated name the session and the shortcut first.
PortalGlobalShortcuts::Asked* PortalGlobalShortcuts::shortcutOf(const QDBusMessage& signal) {
  const QList<QVariant> arguments = signal.arguments();
  if (arguments.size() < 2 || session_.isEmpty() || arguments.at(0).value<QDBusObjectPath>().path() != session_) {
    return nullptr;
  }
  const QString id = arguments.at(1).toString();
  for (Asked& asked : asked_) {
    if (asked.id == id) return &asked;
  }
  return nullptr;
}

void PortalGlobalShortcuts::fail(Answer answer, const QString& reason) {
  step_ = Step::Done;
  for (Asked& asked : asked_) asked.shortcut.answered = nullptr;
  if (failed_) std::exchange(failed_, nullptr)(answer, reason);
}

void PortalGlobalShortcuts::answer(Asked& asked, Answer answer, const QString& reason) {
  step_ = Step::Done;
  if (asked.shortcut.answered) std::exchange(asked.shortcut.answered, nullptr)(answer, reason);
}

}  // namespace zumaro::portal
