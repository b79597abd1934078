#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zumaro {

// What a conversion makes of a text: the accent table's folding alone, or mail-safe text, where
// what the table leaves also becomes plain ASCII wherever it has a plain form (ascii_table.h):
// ’ « » œ ß … € and the Latin letters with diacritics beyond the table.
enum class Folding { AccentTable, Ascii };

// Replaces every character of U+00C0..U+00FF by its plain letters (see accent_table.h).
// Every other UTF-16 code unit, unpaired surrogates included, is copied unchanged.
std::u16string StripAccents(std::u16string_view text);
// The same into `out`, which needs room for FoldedSize(text) units; returns the units written.
std::size_t StripAccents(const char16_t* in, std::size_t size, char16_t* out);
std::size_t FoldedSize(std::u16string_view text);
std::u16string StripAccents(std::u16string_view text, Folding folding);

// The same folding on UTF-8 bytes: each valid encoding of U+00C0..U+00FF is folded and every
// other byte, invalid ones included, is copied unchanged. The result is never longer than
// the input, so `out` needs room for `size` bytes and must not overlap `in`; returns the
// number of bytes written.
std::size_t StripAccentsUtf8(const char* in, std::size_t size, char* out);
std::string StripAccentsUtf8(std::string_view text);
// Mail-safe text may be longer than its UTF-8 (½ becomes 1/2), by half at most.
std::string StripAccentsUtf8(std::string_view text, Folding folding);
constexpr std::size_t MostAsciiBytes(std::size_t size) { return size + size / 2; }

// The step of mail-safe text after the accent table, on text the table has folded: into `out`,
// which needs room for MostPlainAsciiUnits(folded) units; returns the units written.
std::size_t ToPlainAscii(const char16_t* folded, std::size_t size, char16_t* out);
std::size_t MostPlainAsciiUnits(std::u16string_view folded);

namespace reference {
// Plain loops over every character: the definition the fast paths above must match.
std::u16string StripAccents(std::u16string_view text);
std::string StripAccentsUtf8(std::string_view text);
std::u16string StripAccents(std::u16string_view text, Folding folding);
std::string StripAccentsUtf8(std::string_view text, Folding folding);
}  // namespace reference

}  // namespace zumaro
