#pragma once

#include <QObject>
#include <cstdint>

#include "window/clipboard_adapter.h"
#include "window/written_text.h"

class QMimeData;

namespace zumaro::qt {

// The system clipboard as Qt has it, read and written through QClipboard: the clipboard of a Qt
// platform that has no clipboard of Zumaro's own beside it, and the program's own writes on X11,
// which Qt serves to other programs.
class QtClipboard : public ClipboardAdapter {
 public:
  QtClipboard();

  // Counts the changes Qt tells of.
  std::uint64_t sequence() override { return changes_; }
  void watch(std::function<void()> changed) override;
  // What Qt holds, at once; another program's text as Qt gives it, waiting for it if need be.
  void fetch(std::function<void(Fetched)> done) override;
  // The text's UTF-8 is made ahead.
  TextPreparer preparer() const override;
  void write(std::u16string_view text, PreparedText& prepared, const std::vector<FormatBytes>& beside) override;
  std::optional<bool> holds(std::u16string_view text) override;
  void keep(const std::vector<std::string>& names, std::size_t mostBytes,
            std::function<void(KeptFormats)> done) override;
  // The text, from the first text format there is, is offered under every text name as the
  // program's own text is; the other formats under their own names.
  void writeFormats(const std::vector<FormatBytes>& formats) override;

 private:
  // What the program put on the clipboard last, to know it again there.
  const QMimeData* written_ = nullptr;
  WrittenText writtenText_;
  // Ends the clipboard's connections with this object.
  QObject connections_;
  std::uint64_t changes_ = 0;
};

}  // namespace zumaro::qt
