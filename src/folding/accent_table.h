#pragma once

#include <array>
#include <string_view>

namespace zumaro {

// The upper half of Latin-1, U+00C0 to U+00FF, and what each character becomes.
// An empty entry keeps the character as it is. Every other character stays too.
inline constexpr char32_t kFirstFolded = 0xC0;
inline constexpr char32_t kLastFolded = 0xFF;

inline constexpr std::array<std::string_view, 64> kAccentTable = {
    "A", "A", "A", "A", "A", "A", "AE", "C",  // À Á Â Ã Ä Å Æ Ç
    "E", "E", "E", "E", "I", "I", "I",  "I",  // È É Ê Ë Ì Í Î Ï
    "D", "N", "O", "O", "O", "O", "O",  "X",  // Ð Ñ Ò Ó Ô Õ Ö ×
    "0", "U", "U", "U", "U", "Y", "P",  "",   // Ø Ù Ú Û Ü Ý Þ ß
    "a", "a", "a", "a", "a", "a", "ae", "c",  // à á â ã ä å æ ç
    "e", "e", "e", "e", "i", "i", "i",  "i",  // è é ê ë ì í î ï
    "o", "n", "o", "o", "o", "o", "o",  "-",  // ð ñ ò ó ô õ ö ÷
    "0", "u", "u", "u", "u", "y", "p",  "y",  // ø ù ú û ü ý þ ÿ
};

// Every character of the table is encoded in UTF-8 as this lead byte followed by the trail
// byte 0x80 + (c - 0xC0).
inline constexpr unsigned char kUtf8Lead = 0xC3;

constexpr bool IsInAccentTable(char32_t c) { return c >= kFirstFolded && c <= kLastFolded; }

// What the table appends for c; empty when c stays as it is.
constexpr std::string_view FoldingOf(char32_t c) {
  return IsInAccentTable(c) ? kAccentTable[c - kFirstFolded] : std::string_view{};
}

}  // namespace zumaro
