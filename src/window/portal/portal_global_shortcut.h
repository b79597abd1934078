#pragma once

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <utility>

#include "window/shortcut_setting.h"

namespace zumaro::portal {

// A key that works in every program of a Wayland session, through the desktop portal's
// global shortcuts (org.freedesktop.portal.GlobalShortcuts on the session bus), where the
// desktop offers them. The key is asked for as the preferred trigger of one shortcut; the
// desktop decides, and its own settings may change it later.
class PortalGlobalShortcut : public QObject {
  Q_OBJECT

 public:
  // What the portal answered about the key.
  enum class Answer {
    Bound,    // it comes with the key: `pressed` runs at each press
    Absent,   // no session bus, no portal, no global shortcuts in it, or a back end serving no session here
    Unbound,  // the shortcut was made without a key: another program holds it
    Refused,  // the portal refused or failed; `reason` says how, in its own words
  };

  // `pressed` is called from the event loop once for each press (the keyboard's repeats of a key
  // held down are not presses); `answered` once, from the event loop, when the portal has said
  // whether the key is had. Nothing happens before start().
  PortalGlobalShortcut(const ShortcutKey& key, std::function<void()> pressed,
                       std::function<void(Answer answer, const QString& reason)> answered, QObject* parent = nullptr);
  ~PortalGlobalShortcut() override;
  void start();

 private Q_SLOTS:
  void onResponse(const QDBusMessage& signal);
  void onActivated(const QDBusMessage& signal);
  void onDeactivated(const QDBusMessage& signal);

 private:
  // The requests, in order; a step's Response leads to the next.
  enum class Step { Idle, Opening, Reopening, Listing, Binding, Done };

  void createSession();
  void listShortcuts();
  void bindShortcuts();
  void closeSession();
  // Calls a method of the portal whose answer comes as a Response on `handleToken`'s request.
  void request(const QString& method, const QList<QVariant>& arguments, const QString& handleToken);
  // The one shortcut, as the portal's methods take it.
  QList<std::pair<QString, QVariantMap>> shortcuts() const;
  void answer(Answer answer, const QString& reason = {});
  bool isOurs(const QDBusMessage& signal) const;

  QString trigger_;
  std::function<void()> pressed_;
  std::function<void(Answer, const QString&)> answered_;
  Step step_ = Step::Idle;
  QString sender_;       // this connection's unique name as the portal writes it in object paths
  QString requestPath_;  // the request whose Response comes next
  QString session_;      // the session's object path, once the portal made it
  bool bound_ = false;
  bool down_ = false;
  bool releasesTold_ = false;  // the portal has told of a release: it tells of each
  QElapsedTimer sinceActivated_;
};

}  // namespace zumaro::portal
