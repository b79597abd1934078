#include "window/qt/qt_worker.h"

#include <QMetaObject>

namespace zumaro::qt {

void QtWorker::run(std::function<void()> job, std::function<void()> done) {
  pool_.start([this, job = std::move(job), done = std::move(done)] {
    job();
    QMetaObject::invokeMethod(&ends_, done, Qt::QueuedConnection);
  });
}

}  // namespace zumaro::qt
