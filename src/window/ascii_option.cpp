#include "window/ascii_option.h"

#include <optional>

#include "window/failure.h"
#include "window/texts.h"
#include "window/utf8_text.h"

namespace zumaro {

void AsciiOption::load() {
  const std::optional<std::string> stored = store_.read(kAsciiSetting);
  const bool on = stored == "1";
  if (stored && !on && *stored != "0") {
    std::u16string prompt(texts::kAsciiSettingStart);
    prompt += FromUtf8KeepingBytes(*stored);
    prompt += texts::kAsciiSettingUnknown;
    boxes_.showLater(prompt, MessageIcon::Critical);
  }
  apply(on);
}

void AsciiOption::set(bool on) {
  apply(on);
  try {
    store_.write(kAsciiSetting, on ? "1" : "0");
    store_.flush();
  } catch (const Failure& failure) {
    boxes_.showLater(std::u16string(texts::kCannotSaveAscii) + failure.description(), MessageIcon::Critical);
  }
}

void AsciiOption::apply(bool on) {
  cycle_.setFolding(on ? Folding::Ascii : Folding::AccentTable);
  form_.setAsciiChecked(on);
}

}  // namespace zumaro
