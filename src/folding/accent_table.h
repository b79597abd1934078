#pragma once

#include <array>
#include <cstdint>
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

// The letters of the table that Unicode also writes decomposed, as a plain letter followed by
// one combining mark (their canonical decompositions). Such a pair folds as the letter does.
struct Decomposition {
  char32_t letter;
  char base;
  char32_t mark;
};

inline constexpr char32_t kGrave = 0x300, kAcute = 0x301, kCircumflex = 0x302, kTilde = 0x303, kDiaeresis = 0x308,
                          kRingAbove = 0x30A, kCedilla = 0x327;

inline constexpr std::array<Decomposition, 53> kDecompositions = {{
    {0xC0, 'A', kGrave},      {0xC1, 'A', kAcute},      {0xC2, 'A', kCircumflex}, {0xC3, 'A', kTilde},
    {0xC4, 'A', kDiaeresis},  {0xC5, 'A', kRingAbove},  {0xC7, 'C', kCedilla},    {0xC8, 'E', kGrave},
    {0xC9, 'E', kAcute},      {0xCA, 'E', kCircumflex}, {0xCB, 'E', kDiaeresis},  {0xCC, 'I', kGrave},
    {0xCD, 'I', kAcute},      {0xCE, 'I', kCircumflex}, {0xCF, 'I', kDiaeresis},  {0xD1, 'N', kTilde},
    {0xD2, 'O', kGrave},      {0xD3, 'O', kAcute},      {0xD4, 'O', kCircumflex}, {0xD5, 'O', kTilde},
    {0xD6, 'O', kDiaeresis},  {0xD9, 'U', kGrave},      {0xDA, 'U', kAcute},      {0xDB, 'U', kCircumflex},
    {0xDC, 'U', kDiaeresis},  {0xDD, 'Y', kAcute},      {0xE0, 'a', kGrave},      {0xE1, 'a', kAcute},
    {0xE2, 'a', kCircumflex}, {0xE3, 'a', kTilde},      {0xE4, 'a', kDiaeresis},  {0xE5, 'a', kRingAbove},
    {0xE7, 'c', kCedilla},    {0xE8, 'e', kGrave},      {0xE9, 'e', kAcute},      {0xEA, 'e', kCircumflex},
    {0xEB, 'e', kDiaeresis},  {0xEC, 'i', kGrave},      {0xED, 'i', kAcute},      {0xEE, 'i', kCircumflex},
    {0xEF, 'i', kDiaeresis},  {0xF1, 'n', kTilde},      {0xF2, 'o', kGrave},      {0xF3, 'o', kAcute},
    {0xF4, 'o', kCircumflex}, {0xF5, 'o', kTilde},      {0xF6, 'o', kDiaeresis},  {0xF9, 'u', kGrave},
    {0xFA, 'u', kAcute},      {0xFB, 'u', kCircumflex}, {0xFC, 'u', kDiaeresis},  {0xFD, 'y', kAcute},
    {0xFF, 'y', kDiaeresis},
}};

// Every mark above lies in U+0300..U+033F, which UTF-8 writes as 0xCC and a trail byte.
inline constexpr char32_t kFirstMark = 0x300;
inline constexpr char32_t kLastMark = 0x33F;
inline constexpr unsigned char kUtf8MarkLead = 0xCC;

constexpr bool IsMark(char32_t c) { return c >= kFirstMark && c <= kLastMark; }

// For each ASCII base letter, one bit for each mark (less U+0300) that composes with it.
inline constexpr std::array<std::uint64_t, 128> kMarksAfter = [] {
  std::array<std::uint64_t, 128> marks{};
  for (const Decomposition& d : kDecompositions)
    marks[static_cast<unsigned char>(d.base)] |= 1ULL << (d.mark - kFirstMark);
  return marks;
}();

// True when `mark` right after `base` folds away: the pair is a letter of the table.
constexpr bool FoldsWithMark(char32_t base, char32_t mark) {
  return base < kMarksAfter.size() && IsMark(mark) && ((kMarksAfter[base] >> (mark - kFirstMark)) & 1) != 0;
}

// Dropping the mark is the whole folding of each pair: every decomposed letter folds to its base.
static_assert([] {
  for (const Decomposition& d : kDecompositions) {
    if (!IsMark(d.mark) || FoldingOf(d.letter) != std::string_view(&d.base, 1)) return false;
  }
  return true;
}());

}  // namespace zumaro
