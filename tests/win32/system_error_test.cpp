#include "window/win32/system_error.h"

#include <gtest/gtest.h>

namespace zumaro::win32 {
namespace {

// The system's own sentence, without its line end; a code it has no sentence for, by its number,
// all ten digits of the largest.
TEST(SystemErrorText, SaysTheSystemsWordsOrTheNumber) {
  const std::u16string denied = SystemErrorText(ERROR_ACCESS_DENIED);
  EXPECT_FALSE(denied.empty());
  EXPECT_NE(denied.back(), u'\n');
  EXPECT_EQ(SystemErrorText(0x2000FFFFu), u"Erreur 536936447");
  EXPECT_EQ(SystemErrorText(0xFFFFFFFFu), u"Erreur 4294967295");
}

}  // namespace
}  // namespace zumaro::win32
