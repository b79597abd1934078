#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zumaro {

// How the clipboard's owner answered one request.
enum class Answer {
  Given,
  // The owner does not give that: it never had it, or will not say.
  Refused,
  // The owner gave more than the request allowed; nothing of it is kept.
  TooLarge,
  // The request failed, and `failure` says why in the user's words.
  Failed,
};

// The names of the formats the owner offers.
struct OfferedFormats {
  Answer answer = Answer::Given;
  std::vector<std::string> names;
  std::u16string failure;
};

// The bytes of one format, as the owner gave them.
struct FormatRead {
  Answer answer = Answer::Given;
  std::string bytes;
  std::u16string failure;
};

// How a Linux clipboard asks another program for what it copied: X11 selection conversions or
// Wayland data-control pipes. One request at a time: asking again gives up the request under way.
// `answered` is called once, from inside the call that asked or later from the event loop, and
// never after cancel() or after the next request.
class ClipboardTransport {
 public:
  virtual ~ClipboardTransport() = default;

  // The formats the clipboard offers now, under their names; those that only the protocol itself
  // uses are left out.
  virtual void askFormats(std::function<void(OfferedFormats)> answered) = 0;
  // The bytes of the format `name`; more than `mostBytes` is answered TooLarge.
  virtual void askBytes(const std::string& name, std::size_t mostBytes, std::function<void(FormatRead)> answered) = 0;
  // Gives up the request under way, untold.
  virtual void cancel() = 0;
  // Runs `told` from the event loop, outside every call of the transport: what is told there may
  // ask again at once.
  virtual void later(std::function<void()> told) = 0;
};

}  // namespace zumaro
