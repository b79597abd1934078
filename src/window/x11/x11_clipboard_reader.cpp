#include "window/x11/x11_clipboard_reader.h"

#include <QMetaObject>
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "window/clipboard_conventions.h"
#include "window/texts.h"
#include "window/utf8_text.h"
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

bool Offers(const std::vector<xcb_atom_t>& targets, xcb_atom_t target) {
  return target != XCB_ATOM_NONE && std::find(targets.begin(), targets.end(), target) != targets.end();
}

// What the selection protocol itself offers beside the data.
bool IsProtocolTarget(std::string_view name) {
  return name == "TARGETS" || name == "MULTIPLE" || name == "TIMESTAMP" || name == "SAVE_TARGETS" || name == "DELETE";
}

}  // namespace

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::Connect(Worker& worker) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return nullptr;
  }
  const std::vector<xcb_atom_t> atoms =
      InternAtoms(connection, {"CLIPBOARD", "TARGETS", "INCR", "UTF8_STRING", kPasswordManagerHint,
                               "ZUMARO_CLIPBOARD_0", "ZUMARO_CLIPBOARD_1", "ZUMARO_CLIPBOARD_2", "ZUMARO_CLIPBOARD_3"});
  if (std::count(atoms.begin(), atoms.end(), xcb_atom_t{XCB_ATOM_NONE}) > 0) {
    xcb_disconnect(connection);
    return nullptr;
  }
  const Atoms named{.clipboard = atoms[0],
                    .targets = atoms[1],
                    .incr = atoms[2],
                    .utf8String = atoms[3],
                    .hint = atoms[4],
                    .properties = {atoms[5], atoms[6], atoms[7], atoms[8]}};
  // An unmapped window of its own, which receives the owners' answers in its properties.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t window = xcb_generate_id(connection);
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  xcb_flush(connection);
  return std::unique_ptr<X11ClipboardReader>(new X11ClipboardReader(connection, window, named, worker));
}

X11ClipboardReader::X11ClipboardReader(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms,
                                       Worker& worker)
    : connection_(connection),
      window_(window),
      atoms_(atoms),
      worker_(worker),
      notifier_(xcb_get_file_descriptor(connection), QSocketNotifier::Read) {
  QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { dispatch(); });
  silence_.setSingleShot(true);
  silence_.setInterval(kOwnerSilenceMs);
  QObject::connect(&silence_, &QTimer::timeout,
                   [this] { fail(incremental_ ? texts::kOwnerStopped : texts::kOwnerSilent); });
  unanswered_.setSingleShot(true);
  unanswered_.setInterval(kAskAgainMs);
  // Runs only while a request waits for its first answer: an answer and the end of the look stop it.
  QObject::connect(&unanswered_, &QTimer::timeout, [this] { ask(); });
}

X11ClipboardReader::~X11ClipboardReader() {
  notifier_.setEnabled(false);
  xcb_destroy_window(connection_, window_);
  xcb_disconnect(connection_);
}

void X11ClipboardReader::fetch(std::function<void(Fetched)> done) {
  if (keepDone_) {
    // Told even though this fetch replaces it: the one keeping waits for its end.
    QMetaObject::invokeMethod(
        &silence_, [done = std::exchange(keepDone_, nullptr)] { done(KeptFormats{.formats = {}, .lost = true}); },
        Qt::QueuedConnection);
  }
  done_ = std::move(done);
  ++fetches_;
  building_ = ClipboardSnapshot{};
  textTarget_ = XCB_ATOM_NONE;
  textFormat_ = nullptr;
  request(Step::Targets, atoms_.targets);
  dispatch();
}

void X11ClipboardReader::keep(const std::vector<std::string>& names, std::size_t mostBytes,
                              std::function<void(KeptFormats)> done) {
  done_ = nullptr;
  keepDone_ = std::move(done);
  ++fetches_;
  keepTargets_.clear();
  keepIndex_ = 0;
  keepMost_ = mostBytes;
  keptBytes_ = 0;
  kept_ = KeptFormats{};
  std::vector<std::pair<std::string, xcb_intern_atom_cookie_t>> asked;
  for (const std::string& name : names) {
    asked.emplace_back(name, xcb_intern_atom(connection_, 1, static_cast<std::uint16_t>(name.size()), name.c_str()));
  }
  for (auto& [name, cookie] : asked) {
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    if (reply != nullptr && reply->atom != XCB_ATOM_NONE) keepTargets_.emplace_back(reply->atom, std::move(name));
  }
  keepNext();
}

void X11ClipboardReader::keepNext() {
  if (keepIndex_ == keepTargets_.size()) {
    finishKeep(std::move(kept_));
    return;
  }
  request(Step::Keep, keepTargets_[keepIndex_].first);
  dispatch();
}

std::size_t X11ClipboardReader::transferLimit() const {
  return step_ == Step::Keep ? keepMost_ - keptBytes_ : kMostClipboardBytes;
}

void X11ClipboardReader::learnNames(const std::vector<xcb_atom_t>& atoms) {
  // Owners may make up names without end; what was learnt is only a shortcut.
  if (atomNames_.size() > kMostAtomNames) atomNames_.clear();
  std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> asked;
  for (const xcb_atom_t atom : atoms) {
    if (!atomNames_.contains(atom)) asked.emplace_back(atom, xcb_get_atom_name(connection_, atom));
  }
  for (const auto& [atom, cookie] : asked) {
    const XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(connection_, cookie, nullptr));
    std::string name;
    if (reply != nullptr) {
      name.assign(xcb_get_atom_name_name(reply.get()),
                  static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
    }
    atomNames_.emplace(atom, std::move(name));
  }
}

void X11ClipboardReader::request(Step step, xcb_atom_t target) {
  step_ = step;
  target_ = target;
  incremental_ = false;
  incoming_ = std::string();
  asked_ = 0;
  silence_.start();
  unanswered_.start();
  ask();
}

void X11ClipboardReader::ask() {
  // Each request has its own property, so that a late answer to one given up is not taken for
  // it, nor two answers written into one property.
  const std::size_t index = ++transfers_ % std::size(atoms_.properties);
  asked_ |= 1u << index;
  property_ = atoms_.properties[index];
  xcb_delete_property(connection_, window_, property_);
  xcb_convert_selection(connection_, window_, atoms_.clipboard, target_, property_, XCB_CURRENT_TIME);
  xcb_flush(connection_);
}

bool X11ClipboardReader::asked(xcb_atom_t property) const {
  for (std::size_t index = 0; index < std::size(atoms_.properties); ++index) {
    if (atoms_.properties[index] == property) return (asked_ >> index & 1u) != 0;
  }
  return false;
}

void X11ClipboardReader::dispatch() {
  // Replies read on the way may have queued events that the socket no longer signals.
  while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
    switch (event->response_type & 0x7F) {
      case XCB_SELECTION_NOTIFY:
        onSelectionNotify(*reinterpret_cast<const xcb_selection_notify_event_t*>(event.get()));
        break;
      case XCB_PROPERTY_NOTIFY:
        onPropertyNotify(*reinterpret_cast<const xcb_property_notify_event_t*>(event.get()));
        break;
      default:
        break;
    }
  }
  if (xcb_connection_has_error(connection_) != 0) {
    notifier_.setEnabled(false);
    if (transferring()) fail(texts::kClipboardUnreadable);
  }
}

void X11ClipboardReader::onSelectionNotify(const xcb_selection_notify_event_t& event) {
  if (!transferring() || event.requestor != window_ || event.target != target_ || incremental_) return;
  if (event.property != XCB_ATOM_NONE) {
    if (!asked(event.property)) return;
    property_ = event.property;
  }
  unanswered_.stop();
  if (event.property == XCB_ATOM_NONE) {
    refused();
    return;
  }
  xcb_atom_t type = XCB_ATOM_NONE;
  std::string bytes;
  if (!takeProperty(&type, &bytes)) {
    refused();
    return;
  }
  if (type == atoms_.incr) {
    // Deleting the property asked for the first piece; each piece comes the same way.
    incremental_ = true;
    reserveIncoming(bytes);
    silence_.start();
    return;
  }
  received(std::move(bytes));
}

void X11ClipboardReader::reserveIncoming(std::string_view sizeHint) {
  std::uint32_t size = 0;
  if (sizeHint.size() != sizeof(size)) return;
  std::memcpy(&size, sizeHint.data(), sizeof(size));
  // Room for the whole text at once: growing a large one step by step would copy it over and
  // over, in large moves that hold up the window.
  try {
    incoming_.reserve(std::min<std::size_t>(size, transferLimit()));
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
    received(std::exchange(incoming_, std::string()));
    return;
  }
  if (incoming_.size() + piece.size() > transferLimit()) {
    fail(texts::kTextTooLarge);
    return;
  }
  incoming_ += piece;
}

bool X11ClipboardReader::takeProperty(xcb_atom_t* type, std::string* bytes) {
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
      nullptr));
  xcb_flush(connection_);  // the delete lets an incremental owner send its next piece
  if (reply == nullptr) return false;
  *type = reply->type;
  const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
  bytes->assign(value, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
  return true;
}

void X11ClipboardReader::received(std::string bytes) {
  switch (step_) {
    case Step::Targets: {
      std::vector<xcb_atom_t> targets(bytes.size() / sizeof(xcb_atom_t));
      std::memcpy(targets.data(), bytes.data(), targets.size() * sizeof(xcb_atom_t));
      receivedTargets(targets);
      return;
    }
    case Step::Hint:
      building_.secret = bytes == kSecretMark;
      if (building_.secret) {
        finish(Fetched::Of(std::move(building_)));
      } else {
        request(Step::Text, textTarget_);
      }
      return;
    case Step::Keep:
      keptBytes_ += bytes.size();
      if (keptBytes_ > keepMost_) {
        finishKeep(KeptFormats{.formats = {}, .lost = true});
        return;
      }
      kept_.formats.push_back({keepTargets_[keepIndex_].second, std::move(bytes)});
      ++keepIndex_;
      keepNext();
      return;
    case Step::Text: {
      // The owner is done, and no later answer is taken; the look is, once the text is decoded.
      silence_.stop();
      unanswered_.stop();
      target_ = XCB_ATOM_NONE;
      const std::uint64_t fetch = fetches_;
      DecodeOnWorker(worker_, std::move(bytes), textFormat_->encoding == TextEncoding::Latin1,
                     lifetime_.guard([this, fetch](std::optional<std::u16string> text) {
                       if (fetches_ != fetch || !done_) return;
                       if (!text) {
                         fail(texts::kTextTooLarge);
                         return;
                       }
                       building_.text = std::move(*text);
                       finish(Fetched::Of(std::move(building_)));
                     }));
      return;
    }
  }
}

void X11ClipboardReader::receivedTargets(const std::vector<xcb_atom_t>& targets) {
  learnNames(targets);
  std::vector<std::string_view> names;
  for (const xcb_atom_t target : targets) {
    const std::string& name = atomNames_[target];
    if (name.empty() || IsProtocolTarget(name)) continue;
    building_.formats.push_back({name, std::nullopt, CarriesPlainText(name)});
    names.push_back(name);
  }
  textFormat_ = FindTextFormat(names);
  if (textFormat_ != nullptr) {
    for (const xcb_atom_t target : targets) {
      if (atomNames_[target] == textFormat_->name) textTarget_ = target;
    }
  }
  building_.hasText = textFormat_ != nullptr;
  if (building_.hasText && Offers(targets, atoms_.hint)) {
    request(Step::Hint, atoms_.hint);
  } else if (building_.hasText) {
    request(Step::Text, textTarget_);
  } else {
    finish(Fetched::Of(std::move(building_)));
  }
}

void X11ClipboardReader::refused() {
  switch (step_) {
    case Step::Targets: {
      // No owner, or one too old to list its targets: asked for UTF-8 text straight away.
      textFormat_ = FindTextFormat(std::array{std::string_view("UTF8_STRING")});
      textTarget_ = atoms_.utf8String;
      building_.hasText = true;
      request(Step::Text, textTarget_);
      return;
    }
    case Step::Hint:
      request(Step::Text, textTarget_);
      return;
    case Step::Text:
      building_.hasText = false;
      finish(Fetched::Of(std::move(building_)));
      return;
    case Step::Keep:
      // An owner may list a target it then does not give: kept without it.
      ++keepIndex_;
      keepNext();
      return;
  }
}

void X11ClipboardReader::endTransfer() {
  incoming_ = std::string();
  silence_.stop();
  unanswered_.stop();
  target_ = XCB_ATOM_NONE;
}

void X11ClipboardReader::tell(std::function<void()> told) {
  // From the event loop, never from inside the dispatch of the reader's own events: the one
  // told may fetch again at once.
  QMetaObject::invokeMethod(
      &silence_,
      [this, told = std::move(told), fetch = fetches_] {
        // A fetch asked for meanwhile replaces this one.
        if (fetches_ == fetch) told();
      },
      Qt::QueuedConnection);
}

void X11ClipboardReader::finish(Fetched fetched) {
  endTransfer();
  building_ = ClipboardSnapshot{};
  auto told = std::make_shared<Fetched>(std::move(fetched));
  tell([done = std::exchange(done_, nullptr), told] { done(std::move(*told)); });
}

void X11ClipboardReader::finishKeep(KeptFormats kept) {
  endTransfer();
  kept_ = KeptFormats{};
  keepTargets_.clear();
  auto told = std::make_shared<KeptFormats>(std::move(kept));
  tell([done = std::exchange(keepDone_, nullptr), told] { done(std::move(*told)); });
}

void X11ClipboardReader::fail(std::u16string_view description) {
  if (step_ == Step::Keep) {
    finishKeep(KeptFormats{.formats = {}, .lost = true});
  } else {
    finish(Fetched::Failed(std::u16string(description)));
  }
}

}  // namespace zumaro::x11
