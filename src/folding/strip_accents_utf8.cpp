// The UTF-8 folding, apart from the UTF-16 one, so that a program that needs only one of
// them links only its loops.
#include "folding/accent_table.h"
#include "folding/strip_accents.h"
#include "folding/utf8_kernels.h"
#include "folding/utf8_rule.h"

namespace zumaro {

std::size_t StripAccentsUtf8(const char* in, std::size_t size, char* out) {
  static const utf8_kernels::FoldFunction fold = utf8_kernels::ChosenLoop().fold;
  return fold(in, size, out);
}

std::string StripAccentsUtf8(std::string_view text) {
  std::string result(text.size(), '\0');
  result.resize(StripAccentsUtf8(text.data(), text.size(), result.data()));
  return result;
}

namespace reference {

std::string StripAccentsUtf8(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto trail = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    const auto before = i > 0 ? static_cast<unsigned char>(text[i - 1]) : 0;
    if (lead == kUtf8Lead && utf8::IsTrail(trail)) {
      const std::string_view folded = FoldingOf(0xC0 + (trail - 0x80));
      result += folded.empty() ? text.substr(i, 2) : folded;
      ++i;
    } else if (lead == kUtf8MarkLead && utf8::IsTrail(trail) && FoldsWithMark(before, utf8::MarkOf(trail))) {
      ++i;  // a mark that composes with the letter before it
    } else {
      result += text[i];
    }
  }
  return result;
}

}  // namespace reference
}  // namespace zumaro
