#include "window/clipboard.h"

#include "window/failure.h"
#include "window/texts.h"

namespace zumaro {

void ClipboardAdapter::writeFormats(const std::vector<FormatBytes>&) {
  throw Failure(std::u16string(texts::kFormatsNotWritable));
}

Clipboard::Clipboard(ClipboardAdapter& adapter) : adapter_(adapter) {
  adapter_.watch(lifetime_.guard([this] {
    if (changed_) changed_();
  }));
}

ClipboardSnapshot& Clipboard::snapshot() {
  const std::uint64_t sequence = adapter_.sequence();
  if (kept_ && kept_->sequence == sequence) return kept_->snapshot;
  if (fetching_ != sequence) {
    fetching_ = sequence;
    arrived_.reset();
    insideFetch_ = true;
    try {
      adapter_.fetch(lifetime_.guard([this, sequence](Fetched fetched) { arrived(sequence, std::move(fetched)); }));
    } catch (...) {
      insideFetch_ = false;
      fetching_.reset();
      throw;
    }
    insideFetch_ = false;
  }
  if (!arrived_) throw ClipboardPending();
  Fetched fetched = std::move(*arrived_);
  arrived_.reset();
  fetching_.reset();
  if (fetched.busy) throw ClipboardBusy(std::move(fetched.failure));
  if (!fetched.snapshot) throw Failure(std::move(fetched.failure));
  kept_ = Kept{sequence, std::move(*fetched.snapshot)};
  return kept_->snapshot;
}

void Clipboard::arrived(std::uint64_t sequence, Fetched fetched) {
  // A fetch for a change that was written over since is of no use.
  if (fetching_ != sequence) return;
  arrived_ = std::move(fetched);
  if (!insideFetch_ && changed_) changed_();
}

std::u16string Clipboard::text() {
  if (kept_ && kept_->textTaken && kept_->sequence == adapter_.sequence()) kept_.reset();
  ClipboardSnapshot& seen = snapshot();
  kept_->textTaken = true;
  return std::move(seen.text);
}

void Clipboard::keepFormatsBesideText(std::function<void(KeptFormats)> kept) {
  std::vector<std::string> names;
  for (const ClipboardFormat& format : formats()) {
    if (!format.text) names.push_back(format.name);
  }
  if (names.empty()) {
    kept({});
    return;
  }
  adapter_.keep(names, kMostKeptBytes, lifetime_.guard(std::move(kept)));
}

void Clipboard::replacePreparedText(std::u16string_view text, PreparedText& prepared,
                                    const std::vector<FormatBytes>& beside) {
  forget();
  adapter_.write(text, prepared, beside);
}

std::optional<bool> Clipboard::holds(std::u16string_view text) {
  try {
    return adapter_.holds(text);
  } catch (...) {
    return std::nullopt;
  }
}

void Clipboard::forget() {
  kept_.reset();
  fetching_.reset();
  arrived_.reset();
}

}  // namespace zumaro
