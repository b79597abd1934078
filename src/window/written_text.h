#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace zumaro {

// A clipboard's last write, kept as a fingerprint: a platform that can tell the clipboard still
// holds what it wrote confirms the write from this, instead of reading a large text back.
class WrittenText {
 public:
  void remember(std::u16string_view text) {
    size_ = text.size();
    hash_ = Hash(text);
    known_ = true;
  }
  void forget() { known_ = false; }
  bool is(std::u16string_view text) const { return known_ && text.size() == size_ && Hash(text) == hash_; }

 private:
  static std::size_t Hash(std::u16string_view text) { return std::hash<std::u16string_view>{}(text); }

  bool known_ = false;
  std::size_t size_ = 0;
  std::size_t hash_ = 0;
};

}  // namespace zumaro
