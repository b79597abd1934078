#include "window/portal/portal_request.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

namespace zumaro::portal {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

}  // namespace

PortalRequest::PortalRequest(QObject* context, Answered answered) : QObject(context), answered_(std::move(answered)) {}

void PortalRequest::Ask(const QString& interface, const QString& method, const QList<QVariant>& arguments,
                        const QString& handleToken, QObject* context, Answered answered) {
  auto* request = new PortalRequest(context, std::move(answered));
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The portal names a request after its caller: ":1.42" asks at .../request/1_42/TOKEN. Listened
  // to before asking, so that a quick Response is not missed.
  const QString sender = bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
  request->listen(QStringLiteral("%1/request/%2/%3").arg(kPath, sender, handleToken));
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, interface, method);
  call.setArguments(arguments);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), request);
  connect(watcher, &QDBusPendingCallWatcher::finished, request, [request, method](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> handle = *finished;
    if (handle.isError()) {
      request->finish(2, {}, method + QStringLiteral(": ") + handle.error().message());
      return;
    }
    // A portal older than the naming of requests after their caller answers elsewhere.
    if (handle.value().path() != request->path_) request->listen(handle.value().path());
  });
}

void PortalRequest::listen(const QString& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!path_.isEmpty()) {
    bus.disconnect(kService, path_, kRequestInterface, QStringLiteral("Response"), this,
                   SLOT(onResponse(QDBusMessage)));
  }
  path_ = path;
  // The slot takes the whole message: QtDBus matches a slot's own argument types only once it
  // has registered them, which it does lazily.
  if (!bus.connect(kService, path_, kRequestInterface, QStringLiteral("Response"), this,
                   SLOT(onResponse(QDBusMessage)))) {
    QMetaObject::invokeMethod(
        this, [this, error = bus.lastError().message()] { finish(2, {}, QStringLiteral("Response: ") + error); },
        Qt::QueuedConnection);
  }
}

void PortalRequest::onResponse(const QDBusMessage& signal) {
  const QList<QVariant> arguments = signal.arguments();
  // Arguments of a container type come as QDBusArgument to a slot that takes the message.
  finish(arguments.value(0, 2u).toUInt(), qdbus_cast<QVariantMap>(arguments.value(1)), {});
}

void PortalRequest::finish(uint code, const QVariantMap& results, const QString& error) {
  if (!answered_) return;
  QDBusConnection::sessionBus().disconnect(kService, path_, kRequestInterface, QStringLiteral("Response"), this,
                                           SLOT(onResponse(QDBusMessage)));
  deleteLater();
  std::exchange(answered_, nullptr)(code, results, error);
}

}  // namespace zumaro::portal
