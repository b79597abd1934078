#pragma once

#include <QLocalServer>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "window/request.h"

// One Zumaro per user and display. The first start listens on a local socket in the user's
// runtime folder (XDG_RUNTIME_DIR), named after the display (WAYLAND_DISPLAY, else DISPLAY); a
// later start connects, hands over its request's words (window/request_words.h) in one line
// and ends. A local socket rather than the session bus: headless and minimal X11 sessions have
// no bus, and QtNetwork comes with the Qt the window already needs, so nothing new is to be
// installed.
namespace zumaro::app {

// Where the user's Zumaro on this display listens.
QString InstanceSocketPath();

struct Claim {
  enum class Outcome {
    First,       // no Zumaro was running: `server` listens for the later starts
    HandedOver,  // the running Zumaro took the request: this start ends with status 0
    Unanswered,  // a Zumaro holds the socket and did not answer: `failure` says so
    Alone,       // the socket could not be made: the window starts all the same, `failure` says why
  };
  Outcome outcome = Outcome::Alone;
  std::unique_ptr<QLocalServer> server;
  std::string failure;
};

// Hands `request` to the Zumaro listening at `socketPath`, or listens there. A socket left by a
// Zumaro that ended without removing it is taken over; two starts at once end with one
// listening and the other handing over to it.
Claim ClaimDisplay(const QString& socketPath, const Request& request);

// Serves the later starts from the event loop: each request read is answered, then given to
// `serve`. A peer is read for at most one short line and a few seconds; anything else is
// dropped.
void ServeLaterStarts(QLocalServer& server, std::function<void(const Request&)> serve);

}  // namespace zumaro::app
