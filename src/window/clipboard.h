#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/clipboard_adapter.h"
#include "window/worker.h"

namespace zumaro {

// The system clipboard as the conversion cycle sees it: what an adapter fetched, kept once for
// each change of the content. Reading a change not yet fetched starts its fetch and throws
// ClipboardPending; the change notice that follows says it has come. A fetch that failed is
// thrown once (ClipboardBusy or Failure, with a description for the user), and fetched again
// when asked again.
class Clipboard {
 public:
  explicit Clipboard(ClipboardAdapter& adapter);
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  // `changed` is called from the event loop when the content changed, or when what was being
  // fetched of it has come.
  void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

  // A number that changes whenever the content changes: an unchanged clipboard is not read
  // again.
  std::uint64_t sequence() { return adapter_.sequence(); }
  bool hasText() { return snapshot().hasText; }
  // True when the text is a password manager's secret: it is neither shown nor converted.
  bool isSecret() { return snapshot().secret; }
  const std::vector<ClipboardFormat>& formats() { return snapshot().formats; }
  // Handed over rather than copied, since it may be tens of MiB: asked again, it is fetched again.
  std::u16string text();

  // Keeps the bytes of every format of the current change that does not carry the plain text, up
  // to kMostKeptBytes in all; `kept` is called from the event loop, or at once.
  void keepFormatsBesideText(std::function<void(KeptFormats)> kept);
  static constexpr std::size_t kMostKeptBytes = std::size_t{64} << 20;

  // Puts `text` there as the clipboard's only text, with `beside` under their own names, in one
  // step, with what preparer() made of it: the clipboard is never seen empty in between.
  void replacePreparedText(std::u16string_view text, PreparedText& prepared,
                           const std::vector<FormatBytes>& beside = {});
  TextPreparer preparer() const { return adapter_.preparer(); }
  // True when the clipboard holds exactly the text just written, false when it holds something
  // else, nothing when that is not known.
  std::optional<bool> holds(std::u16string_view text);

 private:
  struct Kept {
    std::uint64_t sequence;
    ClipboardSnapshot snapshot;
    bool textTaken = false;
  };

  ClipboardSnapshot& snapshot();
  void arrived(std::uint64_t sequence, Fetched fetched);
  void forget();

  ClipboardAdapter& adapter_;
  std::function<void()> changed_;
  std::optional<Kept> kept_;
  // The change being fetched, and what came of it until it is asked for.
  std::optional<std::uint64_t> fetching_;
  std::optional<Fetched> arrived_;
  bool insideFetch_ = false;
  Lifetime lifetime_;
};

}  // namespace zumaro
