#include "app/linux/single_instance.h"

#include <unistd.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QTimer>
#include <optional>
#include <string_view>
#include <utility>

#include "window/request_words.h"

namespace zumaro::app {
namespace {

// A request is its words and a line end; a peer that sends more without one is dropped.
constexpr qsizetype kMostRequestBytes = kMostRequestWordBytes + 1;
constexpr qsizetype kMostAnswerBytes = 16;
// How long a peer may take to send its line, and a later start waits for the first's answer.
// The first answers from its event loop, which may be starting its window still.
constexpr int kPeerDeadlineMs = 3000;
constexpr int kAnswerMs = 10000;
// How long a start waits for another one starting at the same moment.
constexpr int kLockWaitMs = 15000;

constexpr char kAnswerOk[] = "ok\n";
constexpr char kAnswerUnknown[] = "unknown\n";

QByteArray RequestLine(const Request& request) { return QByteArray::fromStdString(RequestWords(request) + '\n'); }

enum class HandOver { Answered, NoneRunning, Unanswered };

HandOver HandOverRequest(const QString& socketPath, const Request& request, std::string* failure) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(kAnswerMs)) {
    // A Zumaro that listens and does not take the connection is there, but stuck.
    if (socket.error() == QLocalSocket::SocketTimeoutError) {
      *failure = "the running Zumaro at " + socketPath.toStdString() + " does not take connections";
      return HandOver::Unanswered;
    }
    // No file, a file nobody listens on any more, or one this user cannot use: no Zumaro of
    // the user's runs there, and listening says whether this start can be the one.
    return HandOver::NoneRunning;
  }
  const QDeadlineTimer deadline(kAnswerMs);
  QByteArray answer;
  if (socket.write(RequestLine(request)) < 0 || !socket.waitForBytesWritten(kAnswerMs)) {
    *failure =
        "cannot write to the running Zumaro at " + socketPath.toStdString() + ": " + socket.errorString().toStdString();
    return HandOver::Unanswered;
  }
  while (!answer.contains('\n') && answer.size() < kMostAnswerBytes) {
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
    answer += socket.read(kMostAnswerBytes - answer.size());
  }
  if (answer == kAnswerOk) return HandOver::Answered;
  *failure = "the running Zumaro at " + socketPath.toStdString() + " did not answer";
  return HandOver::Unanswered;
}

// Listens for the later starts; null with `failure` set when it cannot.
std::unique_ptr<QLocalServer> Listen(const QString& socketPath, QAbstractSocket::SocketError* error,
                                     std::string* failure) {
  auto server = std::make_unique<QLocalServer>();
  // Made in place, so that a socket another start has just made is found in use rather than
  // replaced (Qt makes a socket with access options elsewhere and moves it over the name). The
  // runtime folder is the user's only; elsewhere the umask keeps others from connecting.
  if (server->listen(socketPath)) return server;
  *error = server->serverError();
  *failure = "cannot listen at " + socketPath.toStdString() + ": " + server->errorString().toStdString();
  return nullptr;
}

// A display's name as a file name: ":0.0" and ":0" are one display.
QString DisplayKey() {
  QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
  if (display.isEmpty()) {
    display = qEnvironmentVariable("DISPLAY");
    display.replace(QRegularExpression(QStringLiteral("^(.*:\\d+)\\.\\d+$")), QStringLiteral("\\1"));
  }
  display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
  return display;
}

}  // namespace

QString InstanceSocketPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) return runtime + QStringLiteral("/zumaro-") + DisplayKey();
  // Without a runtime folder, the shared temporary one, under a name of the user's own.
  return QDir::tempPath() + QStringLiteral("/zumaro-%1-").arg(getuid()) + DisplayKey();
}

Claim ClaimDisplay(const QString& socketPath, const Request& request) {
  Claim claim;
  // Held from the look to the listen: a second start at the same moment waits here, then finds
  // the first listening. A lock left by a process that is gone is taken over by QLockFile.
  QLockFile lock(socketPath + QStringLiteral(".lock"));
  const bool locked = lock.tryLock(kLockWaitMs);

  switch (HandOverRequest(socketPath, request, &claim.failure)) {
    case HandOver::Answered:
      claim.outcome = Claim::Outcome::HandedOver;
      return claim;
    case HandOver::Unanswered:
      claim.outcome = Claim::Outcome::Unanswered;
      return claim;
    case HandOver::NoneRunning:
      break;
  }
  // A socket nobody answers on was left by a Zumaro that crashed. Without the lock another
  // start may be listening there by now, so it is left for listen() to find in use.
  if (locked) QLocalServer::removeServer(socketPath);
  QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
  claim.server = Listen(socketPath, &error, &claim.failure);
  if (claim.server != nullptr) {
    claim.outcome = Claim::Outcome::First;
    claim.failure.clear();
    return claim;
  }
  if (error == QAbstractSocket::AddressInUseError) {
    // Another start took the socket in the meantime: it is the one Zumaro.
    std::string unanswered;
    if (HandOverRequest(socketPath, request, &unanswered) == HandOver::Answered) {
      claim.outcome = Claim::Outcome::HandedOver;
      claim.failure.clear();
      return claim;
    }
  }
  if (!locked) claim.failure += " (" + socketPath.toStdString() + ".lock could not be taken either)";
  claim.outcome = Claim::Outcome::Alone;
  return claim;
}

void ServeLaterStarts(QLocalServer& server, std::function<void(const Request&)> serve) {
  QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, serve = std::move(serve)] {
    while (QLocalSocket* peer = server.nextPendingConnection()) {
      QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      // A peer that never ends its line is dropped.
      QTimer::singleShot(kPeerDeadlineMs, peer, [peer] {
        peer->abort();
        peer->deleteLater();
      });
      struct Reading {
        QByteArray line;
        bool answered = false;
      };
      auto reading = std::make_shared<Reading>();
      const auto read = [&server, peer, reading, serve] {
        if (reading->answered) return;
        reading->line += peer->read(kMostRequestBytes - reading->line.size());
        const qsizetype end = reading->line.indexOf('\n');
        if (end < 0) {
          if (reading->line.size() >= kMostRequestBytes) {
            peer->abort();
            peer->deleteLater();
          }
          return;
        }
        reading->answered = true;
        const std::optional<Request> request =
            ReadRequestWords(std::string_view(reading->line.constData(), static_cast<std::size_t>(end)));
        // Answered before it is served: the command may open a box, which waits for the user.
        peer->write(request ? kAnswerOk : kAnswerUnknown);
        peer->disconnectFromServer();
        if (request) QTimer::singleShot(0, &server, [serve, request] { serve(*request); });
      };
      QObject::connect(peer, &QLocalSocket::readyRead, peer, read);
      // What came with the connection itself.
      if (peer->bytesAvailable() > 0) read();
    }
  });
}

}  // namespace zumaro::app
