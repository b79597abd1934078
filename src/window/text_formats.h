#pragma once

#include <array>
#include <string_view>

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

}  // namespace zumaro
