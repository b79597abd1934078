#pragma once

#include <cstddef>

// What the Linux clipboards agree on with other programs, and how long and how much of their
// text Zumaro waits for.
namespace zumaro {

// Password managers offer this type beside what they copy, holding kSecretMark, so that
// clipboard tools leave it alone.
inline constexpr char kPasswordManagerHint[] = "x-kde-passwordManagerHint";
inline constexpr char kSecretMark[] = "secret";

// Another program gets this long without a byte before its text counts as not coming.
inline constexpr int kOwnerSilenceMs = 3000;
// Far beyond any message; a larger clipboard is refused rather than read into memory.
inline constexpr std::size_t kMostClipboardBytes = std::size_t{1} << 30;

}  // namespace zumaro
