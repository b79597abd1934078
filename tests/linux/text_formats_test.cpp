#include "window/linux/text_formats.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "window/fakes.h"

namespace zumaro {
namespace {

// Decoded on the worker as it would be on the window's thread; Latin-1 bytes above 0x7F are
// their own letters.
TEST(TextFormats, DecodesOnTheWorkerByTheEncoding) {
  struct Case {
    std::string bytes;
    TextEncoding encoding;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {"No\xC3\xABl \xFF", TextEncoding::Utf8, u"Noël \xDCFF"},
      {"No\xEBl \xC3\xA9\xFF", TextEncoding::Latin1, u"Noël Ã©ÿ"},
      {"", TextEncoding::Utf8, u""},
  };
  testing::FakeWorker worker;
  std::vector<std::optional<std::u16string>> decoded;
  for (const Case& c : cases) {
    DecodeOnWorker(worker, c.bytes, c.encoding, [&](std::optional<std::u16string> text) { decoded.push_back(text); });
  }
  EXPECT_TRUE(decoded.empty()) << "given only on the window's thread, once the worker is done";
  worker.finish();
  ASSERT_EQ(decoded.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(decoded[i], cases[i].text) << i;
}

}  // namespace
}  // namespace zumaro
