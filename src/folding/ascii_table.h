#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

// Mail-safe text: what the accent table leaves and still has a plain ASCII form (’ « » œ ß …
// € and the Latin letters with diacritics beyond the table), and the few rules around it.
namespace zumaro::ascii {

struct PlainForm {
  char16_t code;
  std::string_view plain;  // empty: the character is dropped
};

// Sorted by code point; made by scripts/make_ascii_table.py from the Unicode Character Database.
inline constexpr PlainForm kPlainForms[] = {
#include "folding/ascii_table.inc"
};

static_assert(std::is_sorted(std::begin(kPlainForms), std::end(kPlainForms),
                             [](const PlainForm& a, const PlainForm& b) { return a.code < b.code; }));

// The most characters one character becomes.
inline constexpr std::size_t kLongestPlainForm = 3;
static_assert(std::all_of(std::begin(kPlainForms), std::end(kPlainForms),
                          [](const PlainForm& form) { return form.plain.size() <= kLongestPlainForm; }));

// The table by pages of 256 code points, for a lookup in two steps: the pages with a character
// in them, then the row of each code point of those pages.
struct PlainFormIndex {
  static constexpr std::size_t kPages = [] {
    std::array<bool, 256> used{};
    for (const PlainForm& form : kPlainForms) used[form.code >> 8] = true;
    return static_cast<std::size_t>(std::count(used.begin(), used.end(), true));
  }();
  // 0 for a page with nothing in it, else its place in `rows` plus one.
  std::array<std::uint8_t, 256> pages{};
  // 0 for a code point with no plain form, else its row in kPlainForms plus one.
  std::array<std::array<std::uint16_t, 256>, kPages> rows{};
};

inline constexpr PlainFormIndex kPlainFormIndex = [] {
  PlainFormIndex index;
  std::uint8_t pages = 0;
  for (std::size_t row = 0; row < std::size(kPlainForms); ++row) {
    const char16_t code = kPlainForms[row].code;
    if (index.pages[code >> 8] == 0) index.pages[code >> 8] = ++pages;
    index.rows[index.pages[code >> 8] - 1][code & 0xFF] = static_cast<std::uint16_t>(row + 1);
  }
  return index;
}();

// The plain form of c, or null when c has none and stays.
constexpr const PlainForm* FindPlainForm(char32_t c) {
  if (c > 0xFFFF) return nullptr;
  const std::uint8_t page = kPlainFormIndex.pages[c >> 8];
  if (page == 0) return nullptr;
  const std::uint16_t row = kPlainFormIndex.rows[page - 1][c & 0xFF];
  return row == 0 ? nullptr : &kPlainForms[row - 1];
}

// Combining diacritical marks: after a Latin letter they are its diacritics, and go with them.
constexpr bool IsCombiningMark(char32_t c) { return c >= 0x300 && c <= 0x36F; }

constexpr bool IsAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// For each row of kPlainForms, whether its plain form is letters: a Latin letter, whose
// combining marks after it are its diacritics.
inline constexpr auto kIsLetterRow = [] {
  std::array<bool, std::size(kPlainForms)> letters{};
  for (std::size_t row = 0; row < letters.size(); ++row) {
    const std::string_view plain = kPlainForms[row].plain;
    letters[row] = !plain.empty() && std::all_of(plain.begin(), plain.end(), [](char p) { return IsAsciiLetter(p); });
  }
  return letters;
}();

constexpr bool IsLatinLetter(char32_t c) {
  if (IsAsciiLetter(c)) return true;
  const PlainForm* form = FindPlainForm(c);
  return form != nullptr && kIsLetterRow[static_cast<std::size_t>(form - std::begin(kPlainForms))];
}

// The spaces of typography, which French puts inside guillemets; an ASCII space is the user's own.
constexpr bool IsTypographicSpace(char32_t c) { return c == 0xA0 || c == 0x202F || (c >= 0x2000 && c <= 0x200A); }
constexpr bool IsOpeningGuillemet(char32_t c) { return c == 0xAB || c == 0x2039; }
constexpr bool IsClosingGuillemet(char32_t c) { return c == 0xBB || c == 0x203A; }

// What becomes of one character that is not ASCII: the plain form to write, or null to keep the
// character as it is; and whether the combining marks after it go.
struct Fate {
  const std::string_view* plain;
  bool marksGoAfter;
};

// The fate of c, seen from its neighbours: `before` is the character before it (0 at the
// start), `after` the one after it (0 at the end; only a typographic space needs it), and
// `marksGo` whether the nearest character before c that is not a combining mark is a Latin
// letter.
inline Fate FateOf(char32_t before, char32_t c, char32_t after, bool marksGo) {
  static constexpr std::string_view kDropped;
  if (IsCombiningMark(c)) return {marksGo ? &kDropped : nullptr, marksGo};
  // « Bonjour » with its no-break spaces becomes "Bonjour".
  if (IsTypographicSpace(c) && (IsOpeningGuillemet(before) || IsClosingGuillemet(after))) return {&kDropped, false};
  const PlainForm* form = FindPlainForm(c);
  if (form == nullptr) return {nullptr, false};
  return {&form->plain, kIsLetterRow[static_cast<std::size_t>(form - std::begin(kPlainForms))]};
}

}  // namespace zumaro::ascii
