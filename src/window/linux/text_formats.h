#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "window/worker.h"

// The names under which Linux programs (X11 targets, Wayland MIME types) offer plain text, and
// how each is encoded; both Linux clipboards read and write by this one table.
namespace zumaro {

enum class TextEncoding { Utf8, Latin1 };

struct TextFormat {
  std::string_view name;
  TextEncoding encoding;
};

// Most wanted first: a reader asks for the first one the owner offers.
inline constexpr std::array<TextFormat, 4> kTextFormats = {{
    {"text/plain;charset=utf-8", TextEncoding::Utf8},
    {"UTF8_STRING", TextEncoding::Utf8},
    {"text/plain", TextEncoding::Utf8},
    {"STRING", TextEncoding::Latin1},
}};

// True for the names under which a Linux clipboard offers the tool's own text: kept copies of
// another program's formats leave them to the text.
inline bool CarriesPlainText(std::string_view name) {
  if (name == "TEXT" || name == "COMPOUND_TEXT") return true;
  for (const TextFormat& format : kTextFormats) {
    if (name == format.name) return true;
  }
  return false;
}

// The first text format of `offered`, a list of names; null when none is text.
template <typename Names>
const TextFormat* FindTextFormat(const Names& offered) {
  for (const TextFormat& format : kTextFormats) {
    for (const auto& name : offered) {
      if (name == format.name) return &format;
    }
  }
  return nullptr;
}

// Decodes another program's text by its encoding (UTF-8 as FromUtf8KeepingBytes does) on the
// worker, so that a long one does not hold up the window, then gives it to `decoded` on the
// window's thread; nothing when there was no memory for it.
void DecodeOnWorker(Worker& worker, std::string bytes, TextEncoding encoding,
                    std::function<void(std::optional<std::u16string> text)> decoded);

}  // namespace zumaro
