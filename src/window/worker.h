#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace zumaro {

// Runs work that takes long for a large text (folding it, encoding it for the clipboard) away
// from the window's thread, so that the window answers meanwhile.
class Worker {
 public:
  virtual ~Worker() = default;

  // Runs `job` on another thread, then `done` on the window's thread, from its event loop.
  // `job` touches nothing the window's thread uses; `done` is guarded by the Lifetime of
  // whatever it calls back into.
  virtual void run(std::function<void()> job, std::function<void()> done) = 0;
};

// Held by an object that hands a worker an end calling back into it: guard() wraps such an end so
// that it does nothing once the object is gone.
class Lifetime {
 public:
  template <typename Callback>
  auto guard(Callback callback) const {
    return [alive = std::weak_ptr(token_), callback = std::move(callback)](auto&&... arguments) {
      if (!alive.expired()) callback(std::forward<decltype(arguments)>(arguments)...);
    };
  }

 private:
  std::shared_ptr<const char> token_ = std::make_shared<const char>();
};

}  // namespace zumaro
