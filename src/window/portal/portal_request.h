#pragma once

#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace zumaro::portal {

// One call of a desktop portal's method whose answer comes later, as the Response signal of the
// request object the call names (org.freedesktop.portal.Request). `answered` is called once, from
// the event loop, with the response's code (0 done, 1 cancelled by the user, 2 failed) and its
// results, or with 2 and the D-Bus error's words when the call itself failed. The request ends
// itself; it goes with `context`.
class PortalRequest : public QObject {
  Q_OBJECT

 public:
  using Answered = std::function<void(uint code, const QVariantMap& results, const QString& error)>;
  // `arguments` are the method's, whose options carry `handleToken` as their handle_token.
  static void Ask(const QString& interface, const QString& method, const QList<QVariant>& arguments,
                  const QString& handleToken, QObject* context, Answered answered);

 private Q_SLOTS:
  void onResponse(const QDBusMessage& signal);

 private:
  PortalRequest(QObject* context, Answered answered);
  void listen(const QString& path);
  void finish(uint code, const QVariantMap& results, const QString& error);

  Answered answered_;
  QString path_;
};

}  // namespace zumaro::portal
