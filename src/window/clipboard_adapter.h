#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zumaro {

// A format the clipboard offers, under the name the platform gives it.
struct ClipboardFormat {
  std::string name;
  // In bytes, where the platform tells it without the data being made.
  std::optional<std::uint64_t> size;
  // It carries the plain text, under a name the clipboard gives the tool's own text too.
  bool text = false;
  bool operator==(const ClipboardFormat&) const = default;
};

// What one change of the clipboard holds.
struct ClipboardSnapshot {
  std::vector<ClipboardFormat> formats;
  bool hasText = false;
  // A password manager's secret: its text is neither read nor kept.
  bool secret = false;
  std::u16string text;
};

// How a fetch ended: a snapshot, or a failure with a description the user can read.
struct Fetched {
  std::optional<ClipboardSnapshot> snapshot;
  // Another program holds the clipboard for now: the same fetch may succeed a moment later.
  bool busy = false;
  std::u16string failure;

  static Fetched Of(ClipboardSnapshot snapshot) { return {std::move(snapshot), false, {}}; }
  static Fetched Busy(std::u16string description) { return {std::nullopt, true, std::move(description)}; }
  static Fetched Failed(std::u16string description) { return {std::nullopt, false, std::move(description)}; }
};

// A format's bytes, kept as the clipboard gave them.
struct FormatBytes {
  std::string name;
  std::string bytes;
  bool operator==(const FormatBytes&) const = default;
};

// How keeping the formats beside the text ended: every one asked for, or none.
struct KeptFormats {
  std::vector<FormatBytes> formats;
  // Nothing was kept: the formats were larger than allowed, or could not be read.
  bool lost = false;
};

// What a clipboard makes of a text before putting it there (its encoding, a copy in the
// system's memory), made ahead away from the window's thread.
class PreparedText {
 public:
  virtual ~PreparedText() = default;
};

// Makes a PreparedText; safe on any thread, and for as long as it lives, whatever becomes of
// the clipboard that gave it.
using TextPreparer = std::function<std::unique_ptr<PreparedText>(std::u16string_view text)>;

// One platform's clipboard: it tells when the content changes, fetches what one change holds,
// and writes plain text. It decides nothing: Clipboard keeps what was fetched for each change.
class ClipboardAdapter {
 public:
  virtual ~ClipboardAdapter() = default;

  // A number that changes whenever the clipboard's content changes, the tool's own writes
  // included.
  virtual std::uint64_t sequence() = 0;
  // `changed` is called from the event loop whenever the content has changed, never from inside
  // a call of this interface.
  virtual void watch(std::function<void()> changed) = 0;
  // Fetches what the clipboard holds now: the formats offered, whether it is a secret, and its
  // text unless it is one. `done` is called once, either before fetch() returns or later from
  // the event loop; a fetch asked for while one is under way replaces it, and the earlier
  // `done` is never called.
  virtual void fetch(std::function<void(Fetched)> done) = 0;

  // Puts `text` there as the clipboard's only text, in one step, with what preparer() made of
  // it, and `beside` offered under their own names (none for plain text); what the clipboard
  // keeps of `prepared` it takes from it, and a write that fails may be tried again with it. A
  // clipboard that keeps no formats is never given any. Throws zumaro::Failure (ClipboardBusy for
  // a clipboard another program holds) with a description for the user.
  virtual void write(std::u16string_view text, PreparedText& prepared, const std::vector<FormatBytes>& beside) = 0;
  virtual TextPreparer preparer() const = 0;
  // Whether the clipboard holds exactly `text`, which this program wrote last; nothing when that
  // cannot be told without fetching.
  virtual std::optional<bool> holds(std::u16string_view text) = 0;

  // Reads the bytes of the formats `names` of what the clipboard holds now, for at most
  // `mostBytes` in all; `done` is called once, before keep() returns or later from the event
  // loop. A clipboard that cannot keep formats keeps none, and says nothing is lost.
  virtual void keep(const std::vector<std::string>& names, std::size_t mostBytes,
                    std::function<void(KeptFormats)> done) = 0;

  // Puts back what keep() read of every format the clipboard offered, text formats included,
  // as its whole content in one step, each format byte for byte under its name; none leaves
  // it empty. Throws zumaro::Failure with a description for the user, as a clipboard that
  // cannot take arbitrary formats does.
  virtual void writeFormats(const std::vector<FormatBytes>& formats);
};

}  // namespace zumaro
