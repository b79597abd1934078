#include "window/qt/qt_worker.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace zumaro::qt {

void QtWorker::run(std::function<void()> job, std::function<void()> done) {
  QThreadPool::globalInstance()->start([job = std::move(job), done = std::move(done)] {
    job();
    // The application object lives on the window's thread for as long as the pool has jobs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), done, Qt::QueuedConnection);
  });
}

}  // namespace zumaro::qt
