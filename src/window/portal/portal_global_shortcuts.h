#pragma once

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <utility>
#include <vector>

#include "window/shortcut_setting.h"

namespace zumaro::portal {

// Keys that work in every program of a Wayland session, through the desktop portal's global
// shortcuts (org.freedesktop.portal.GlobalShortcuts on the session bus), where the desktop offers
// them. Each key is asked for as the preferred trigger of one shortcut, all in one session, so
// that a desktop asking the user shows them together; the desktop decides, and its own settings
// may change them later.
class PortalGlobalShortcuts : public QObject {
  Q_OBJECT

 public:
  // What the portal answered about a key.
  enum class Answer {
    Bound,    // it comes with the key: `pressed` runs at each press
    Absent,   // no session bus, no portal, no global shortcuts in it, or a back end serving no session here
    Unbound,  // the shortcut was made without a key: another program holds it
    Refused,  // the portal refused or failed; `reason` says how, in its own words
  };

  struct Shortcut {
    QString name;         // the shortcut's id begins with it: "kill"
    QString description;  // what the desktop's settings show beside the key
    ShortcutKey key;
    // Called from the event loop once for each press (the keyboard's repeats of a key held down
    // are not presses).
    std::function<void()> pressed;
    // Called once, from the event loop, when the portal has said whether this key is had, unless
    // the session failed first.
    std::function<void(Answer answer, const QString& reason)> answered;
  };

  // `failed` is called once, from the event loop, instead of every shortcut's `answered` when the
  // session is not had at all: Absent or Refused, with the reason. Nothing happens before start().
  PortalGlobalShortcuts(std::vector<Shortcut> shortcuts,
                        std::function<void(Answer answer, const QString& reason)> failed, QObject* parent = nullptr);
  ~PortalGlobalShortcuts() override;
  void start();

 private Q_SLOTS:
  void onActivated(const QDBusMessage& signal);
  void onDeactivated(const QDBusMessage& signal);

 private:
  // The requests, in order; a step's Response leads to the next.
  enum class Step { Idle, Opening, Reopening, Listing, Binding, Done };

  struct Asked {
    Shortcut shortcut;
    QString id;  // the name and the trigger
    QString trigger;
    bool bound = false;
    bool down = false;
    bool releasesTold = false;  // the portal has told of a release: it tells of each
    QElapsedTimer sinceActivated;
  };

  void createSession();
  void listShortcuts();
  void bindShortcuts();
  void closeSession();
  // Calls a method of the portal whose answer comes later, to answered().
  void request(const QString& method, const QList<QVariant>& arguments, const QString& handleToken);
  // A step's answer: 0 done, 1 cancelled by the user, 2 failed.
  void answered(uint code, const QVariantMap& results);
  // The shortcuts, as the portal's methods take them.
  QList<std::pair<QString, QVariantMap>> shortcuts() const;
  // Whether the portal listed a key, or none, for each shortcut in `results`.
  bool listsEvery(const QVariantMap& results) const;
  void fail(Answer answer, const QString& reason);
  void answer(Asked& asked, Answer answer, const QString& reason = {});
  // The shortcut an Activated or Deactivated signal is about, if it is one of this session's.
  Asked* shortcutOf(const QDBusMessage& signal);

  std::vector<Asked> asked_;
  std::function<void(Answer, const QString&)> failed_;
  Step step_ = Step::Idle;
  QString session_;  // the session's object path, once the portal made it
};

}  // namespace zumaro::portal
