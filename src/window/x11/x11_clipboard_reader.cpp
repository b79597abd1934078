#include "window/x11/x11_clipboard_reader.h"

#include <QMetaObject>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "window/texts.h"
#include "window/x11/xcb_reply.h"

namespace zumaro::x11 {
namespace {

std::vector<xcb_atom_t> InternAtoms(xcb_connection_t* connection, const std::vector<std::string>& names) {
  std::vector<xcb_intern_atom_cookie_t> cookies;
  for (const std::string& name : names) {
    cookies.push_back(xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()));
  }
  std::vector<xcb_atom_t> atoms;
  for (const xcb_intern_atom_cookie_t cookie : cookies) {
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    atoms.push_back(reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
  }
  return atoms;
}

// What the selection protocol itself offers beside the data.
bool IsProtocolTarget(std::string_view name) {
  return name == "TARGETS" || name == "MULTIPLE" || name == "TIMESTAMP" || name == "SAVE_TARGETS" || name == "DELETE";
}

}  // namespace

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::Connect() {
  XcbConnection connection = ConnectXcb();
  if (xcb_connection_has_error(connection.get()) != 0) return nullptr;
  const std::vector<xcb_atom_t> atoms =
      InternAtoms(connection.get(), {"CLIPBOARD", "TARGETS", "INCR", "ZUMARO_CLIPBOARD_0", "ZUMARO_CLIPBOARD_1",
                                     "ZUMARO_CLIPBOARD_2", "ZUMARO_CLIPBOARD_3"});
  if (std::count(atoms.begin(), atoms.end(), xcb_atom_t{XCB_ATOM_NONE}) > 0) return nullptr;
  const Atoms named{.clipboard = atoms[0],
                    .targets = atoms[1],
                    .incr = atoms[2],
                    .properties = {atoms[3], atoms[4], atoms[5], atoms[6]}};
  // An unmapped window of its own, which receives the owners' answers in its properties.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
  const xcb_window_t window = xcb_generate_id(connection.get());
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  const XcbReply<xcb_generic_error_t> refused(xcb_request_check(
      connection.get(),
      xcb_create_window_checked(connection.get(), XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                                XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events)));
  if (refused != nullptr) return nullptr;
  return std::unique_ptr<X11ClipboardReader>(new X11ClipboardReader(std::move(connection), window, named));
}

X11ClipboardReader::X11ClipboardReader(XcbConnection connection, xcb_window_t window, const Atoms& atoms)
    : connection_(std::move(connection)),
      window_(window),
      atoms_(atoms),
      pump_(
          connection_.get(), [this](xcb_generic_event_t& event) { onEvent(event); },
          [this] {
            if (transferring()) fail(texts::kClipboardUnreadable);
          }) {
  silence_.setSingleShot(true);
  silence_.setInterval(kOwnerSilenceMs);
  QObject::connect(&silence_, &QTimer::timeout, [this] {
    if (transferring()) fail(incremental_ ? texts::kOwnerStopped : texts::kOwnerSilent);
  });
  unanswered_.setSingleShot(true);
  unanswered_.setInterval(kAskAgainMs);
  // Runs only while a request waits for its first answer: an answer and the end of the request stop it.
  QObject::connect(&unanswered_, &QTimer::timeout, [this] { ask(); });
}

X11ClipboardReader::~X11ClipboardReader() {
  xcb_destroy_window(connection_.get(), window_);
  xcb_flush(connection_.get());
}

void X11ClipboardReader::askFormats(std::function<void(OfferedFormats)> answered) {
  request(atoms_.targets, kMostClipboardBytes, [this, answered = std::move(answered)](FormatRead read) {
    if (read.answer != Answer::Given) {
      answered(OfferedFormats{.answer = read.answer, .names = {}, .failure = std::move(read.failure)});
      return;
    }
    std::vector<xcb_atom_t> targets(read.bytes.size() / sizeof(xcb_atom_t));
    std::memcpy(targets.data(), read.bytes.data(), targets.size() * sizeof(xcb_atom_t));
    learnNames(targets);
    OfferedFormats offered;
    for (const xcb_atom_t target : targets) {
      const std::string& name = atomNames_[target];
      if (!name.empty() && !IsProtocolTarget(name)) offered.names.push_back(name);
    }
    answered(std::move(offered));
  });
  // An answer come already, or a broken connection, is taken at once.
  pump_.pump();
}

void X11ClipboardReader::askBytes(const std::string& name, std::size_t mostBytes,
                                  std::function<void(FormatRead)> answered) {
  endTransfer();
  const xcb_atom_t target = atomNamed(name);
  if (target == XCB_ATOM_NONE) {
    // A name the server has never heard of: no owner offers it.
    answered_ = nullptr;
    answered(FormatRead{.answer = Answer::Refused, .bytes = {}, .failure = {}});
  } else {
    request(target, mostBytes, std::move(answered));
  }
  pump_.pump();
}

void X11ClipboardReader::cancel() {
  endTransfer();
  answered_ = nullptr;
}

void X11ClipboardReader::later(std::function<void()> told) {
  QMetaObject::invokeMethod(&silence_, std::move(told), Qt::QueuedConnection);
}

xcb_atom_t X11ClipboardReader::atomNamed(const std::string& name) {
  for (const auto& [atom, known] : atomNames_) {
    if (known == name) return atom;
  }
  const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection_.get(), xcb_intern_atom(connection_.get(), 1, static_cast<std::uint16_t>(name.size()), name.c_str()),
      nullptr));
  if (reply == nullptr || reply->atom == XCB_ATOM_NONE) return XCB_ATOM_NONE;
  atomNames_[reply->atom] = name;
  return reply->atom;
}

void X11ClipboardReader::learnNames(const std::vector<xcb_atom_t>& atoms) {
  // Owners may make up names without end; what was learnt is only a shortcut.
  if (atomNames_.size() > kMostAtomNames) atomNames_.clear();
  std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> asked;
  for (const xcb_atom_t atom : atoms) {
    if (!atomNames_.contains(atom)) asked.emplace_back(atom, xcb_get_atom_name(connection_.get(), atom));
  }
  for (const auto& [atom, cookie] : asked) {
    const XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(connection_.get(), cookie, nullptr));
    std::string name;
    if (reply != nullptr) {
      name.assign(xcb_get_atom_name_name(reply.get()),
                  static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
    }
    atomNames_.emplace(atom, std::move(name));
  }
}

void X11ClipboardReader::request(xcb_atom_t target, std::size_t mostBytes, std::function<void(FormatRead)> answered) {
  endTransfer();
  answered_ = std::move(answered);
  target_ = target;
  mostBytes_ = mostBytes;
  asked_ = 0;
  silence_.start();
  unanswered_.start();
  ask();
}

void X11ClipboardReader::ask() {
  // Each ask has its own property, so that a late answer to one given up is not taken for it,
  // nor two answers written into one property.
  const std::size_t index = ++transfers_ % std::size(atoms_.properties);
  asked_ |= 1u << index;
  property_ = atoms_.properties[index];
  xcb_delete_property(connection_.get(), window_, property_);
  xcb_convert_selection(connection_.get(), window_, atoms_.clipboard, target_, property_, XCB_CURRENT_TIME);
  xcb_flush(connection_.get());
}

bool X11ClipboardReader::asked(xcb_atom_t property) const {
  for (std::size_t index = 0; index < std::size(atoms_.properties); ++index) {
    if (atoms_.properties[index] == property) return (asked_ >> index & 1u) != 0;
  }
  return false;
}

void X11ClipboardReader::onEvent(xcb_generic_event_t& event) {
  switch (event.response_type & 0x7F) {
    case XCB_SELECTION_NOTIFY:
      onSelectionNotify(reinterpret_cast<const xcb_selection_notify_event_t&>(event));
      break;
    case XCB_PROPERTY_NOTIFY:
      onPropertyNotify(reinterpret_cast<const xcb_property_notify_event_t&>(event));
      break;
    default:
      break;
  }
}

void X11ClipboardReader::onSelectionNotify(const xcb_selection_notify_event_t& event) {
  if (!transferring() || event.requestor != window_ || event.target != target_ || incremental_) return;
  if (event.property != XCB_ATOM_NONE) {
    if (!asked(event.property)) return;
    property_ = event.property;
  }
  unanswered_.stop();
  xcb_atom_t type = XCB_ATOM_NONE;
  std::string bytes;
  if (event.property == XCB_ATOM_NONE || !takeProperty(&type, &bytes)) {
    answer(FormatRead{.answer = Answer::Refused, .bytes = {}, .failure = {}});
    return;
  }
  if (type == atoms_.incr) {
    // Deleting the property asked for the first piece; each piece comes the same way.
    incremental_ = true;
    reserveIncoming(bytes);
    silence_.start();
    return;
  }
  if (take(std::move(bytes))) answer(FormatRead{.answer = Answer::Given, .bytes = std::move(incoming_), .failure = {}});
}

void X11ClipboardReader::reserveIncoming(std::string_view sizeHint) {
  std::uint32_t size = 0;
  if (sizeHint.size() != sizeof(size)) return;
  std::memcpy(&size, sizeHint.data(), sizeof(size));
  // Room for the whole transfer at once: growing a large one step by step would copy it over and
  // over, in large moves that hold up the window.
  try {
    incoming_.reserve(std::min<std::size_t>(size, mostBytes_));
  } catch (const std::exception&) {
    // The owner announced more than there is memory for: taken as it comes.
  }
}

void X11ClipboardReader::onPropertyNotify(const xcb_property_notify_event_t& event) {
  if (!transferring() || !incremental_ || event.window != window_ || event.atom != property_ ||
      event.state != XCB_PROPERTY_NEW_VALUE) {
    return;
  }
  xcb_atom_t type = XCB_ATOM_NONE;
  std::string piece;
  if (!takeProperty(&type, &piece)) return;
  silence_.start();
  if (piece.empty()) {
    answer(FormatRead{.answer = Answer::Given, .bytes = std::move(incoming_), .failure = {}});
    return;
  }
  take(std::move(piece));
}

bool X11ClipboardReader::take(std::string piece) {
  if (incoming_.size() + piece.size() > mostBytes_) {
    answer(FormatRead{.answer = Answer::TooLarge, .bytes = {}, .failure = {}});
    return false;
  }
  // A reply that is the whole transfer is kept as it came; pieces go into the room reserved.
  if (incoming_.empty() && incoming_.capacity() < piece.size()) {
    incoming_ = std::move(piece);
  } else {
    incoming_ += piece;
  }
  return true;
}

bool X11ClipboardReader::takeProperty(xcb_atom_t* type, std::string* bytes) {
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_.get(),
      xcb_get_property(connection_.get(), 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
      nullptr));
  xcb_flush(connection_.get());  // the delete lets an incremental owner send its next piece
  if (reply == nullptr) return false;
  *type = reply->type;
  const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
  bytes->assign(value, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
  return true;
}

void X11ClipboardReader::endTransfer() {
  incoming_ = std::string();
  incremental_ = false;
  silence_.stop();
  unanswered_.stop();
  target_ = XCB_ATOM_NONE;
}

void X11ClipboardReader::answer(FormatRead read) {
  const std::function<void(FormatRead)> answered = std::exchange(answered_, nullptr);
  endTransfer();
  answered(std::move(read));
}

void X11ClipboardReader::fail(std::u16string_view description) {
  answer(FormatRead{.answer = Answer::Failed, .bytes = {}, .failure = std::u16string(description)});
}

}  // namespace zumaro::x11
