#include "window/win32/win32_worker.h"

#include <memory>

#include "window/win32/handles.h"
#include "window/win32/system_error.h"

namespace zumaro::win32 {
namespace {

struct Task {
  HWND window;
  std::function<void()> job;
  std::function<void()> done;
};

DWORD WINAPI RunOnItsThread(void* parameter) {
  std::unique_ptr<Task> task(static_cast<Task*>(parameter));
  task->job();
  task->job = nullptr;
  if (PostMessageW(task->window, Win32Worker::kJobDone, 0, reinterpret_cast<LPARAM>(task.get()))) task.release();
  return 0;
}

}  // namespace

void Win32Worker::run(std::function<void()> job, std::function<void()> done) {
  auto task = std::make_unique<Task>(Task{window_, std::move(job), std::move(done)});
  // The thread runs on by itself: its handle is not needed.
  const UniqueHandle thread(CreateThread(nullptr, 0, RunOnItsThread, task.get(), 0, nullptr));
  if (!thread) ThrowLastError();
  task.release();
}

void Win32Worker::jobDone(LPARAM task) {
  const std::unique_ptr<Task> finished(reinterpret_cast<Task*>(task));
  finished->done();
}

}  // namespace zumaro::win32
