#pragma once

#include <QObject>
#include <cstdint>

#include "window/clipboard.h"

namespace zumaro::qt {

// The system clipboard's plain text through QClipboard.
class QtClipboard : public Clipboard {
 public:
  QtClipboard();

  std::uint64_t sequence() override { return changes_; }
  bool hasText() override;
  std::u16string text() override;
  void replaceText(std::u16string_view text) override;
  bool holds(std::u16string_view text) override;
  bool isSecret() override;

 private:
  // Ends the change count's connection with this object.
  QObject connections_;
  std::uint64_t changes_ = 0;
};

}  // namespace zumaro::qt
