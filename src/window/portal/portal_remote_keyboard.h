#pragma once

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window/remote_keyboard.h"

namespace zumaro::portal {

// The desktop's keyboard, lent through the desktop portal's remote desktop
// (org.freedesktop.portal.RemoteDesktop, keyboard alone) once the user agrees in the desktop's
// own dialog. The session is asked for at the first use and kept until the desktop closes it or
// Zumaro ends: the user is asked once for each run of Zumaro.
class PortalRemoteKeyboard : public QObject, public RemoteKeyboard {
  Q_OBJECT

 public:
  explicit PortalRemoteKeyboard(QObject* parent = nullptr);
  ~PortalRemoteKeyboard() override;

  void obtain(std::function<void(std::optional<std::u16string> problem)> ready) override;
  bool sendKeys(std::uint32_t modifierKeysym, std::uint32_t keysym) override;

 private Q_SLOTS:
  void onClosed(const QDBusMessage& signal);

 private:
  enum class State { None, Asking, Lent };

  void createSession();
  void selectDevices();
  void startSession();
  // Whether a step's answer lets the next go; else every waiter is told why, and the session goes.
  bool went(uint code, const QString& error);
  // Whether the desktop took the key.
  bool key(std::uint32_t keysym, bool pressed);
  void answerWaiters(const std::optional<std::u16string>& problem);
  void closeSession();

  State state_ = State::None;
  QString session_;
  std::vector<std::function<void(std::optional<std::u16string>)>> waiters_;
  int asked_ = 0;  // tells apart the request tokens of successive sessions
  QElapsedTimer sinceAsked_;
};

}  // namespace zumaro::portal
