#pragma once

#include "window/clipboard.h"

namespace zumaro::qt {

// The system clipboard's plain text through QClipboard.
class QtClipboard : public Clipboard {
 public:
  bool hasText() override;
  std::u16string text() override;
  void replaceText(std::u16string_view text) override;
  bool isSecret() override;
};

}  // namespace zumaro::qt
