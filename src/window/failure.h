#pragma once

#include <exception>
#include <string>
#include <utility>

namespace zumaro {

// A failure of the platform (clipboard, settings), with a description the user can read.
class Failure : public std::exception {
 public:
  explicit Failure(std::u16string description) : description_(std::move(description)) {}
  const std::u16string& description() const { return description_; }
  const char* what() const noexcept override { return "zumaro::Failure"; }

 private:
  std::u16string description_;
};

// Another program holds the clipboard for now: the same step may succeed a moment later.
class ClipboardBusy : public Failure {
 public:
  using Failure::Failure;
};

// The clipboard's text is on its way from another program: the platform ticks again once it has
// come, and turns a transfer that stalls into a Failure of its own.
class ClipboardPending : public Failure {
 public:
  ClipboardPending() : Failure({}) {}
};

}  // namespace zumaro
