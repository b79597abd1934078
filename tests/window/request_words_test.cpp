#include "window/request_words.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "window/command_line.h"

namespace zumaro {
namespace {

TEST(RequestWordsTest, EveryRequestOfTheTableComesBackFromItsWords) {
  int requests = 0;
  for (const CommandRow& command : Commands()) {
    const RequestKind* kind = std::get_if<RequestKind>(&command.does);
    if (kind == nullptr) continue;
    std::vector<std::string> values(command.values.begin(), command.values.end());
    if (values.empty()) values.emplace_back();
    for (const std::string& value : values) {
      const Request request(*kind, value);
      const std::string words = RequestWords(request);
      SCOPED_TRACE(words);
      EXPECT_LE(words.size(), kMostRequestWordBytes) << "longer than a channel reads";
      EXPECT_EQ(ReadRequestWords(words), request);
      ++requests;
    }
  }
  EXPECT_GE(requests, 2);
}

TEST(RequestWordsTest, TheWordsOfEarlierStartsStillServe) {
  EXPECT_EQ(RequestWords(Request(RequestKind::Kill)), "kill");
  EXPECT_EQ(RequestWords(Request(RequestKind::Show)), "show");
  EXPECT_EQ(ReadRequestWords("kill"), Request(RequestKind::Kill));
  EXPECT_EQ(ReadRequestWords("show"), Request(RequestKind::Show));
  EXPECT_EQ(ReadRequestWords("kill-selection"), Request(RequestKind::KillSelection));
}

TEST(RequestWordsTest, AnythingButARequestsExactWordsIsRefused) {
  const std::string refused[] = {
      "",
      "tuer",
      "KILL",
      "kil",
      "killkill",
      "kill ",
      " kill",
      "kill\n",
      std::string("kill\0", 5),
      "show on",  // a value for a request without one
      "ascii",    // a request without its value
      "ascii oui",
      "autostart on",  // done by a start alone: never handed over
      "help",
      "version",
      std::string(1 << 20, 'k'),
  };
  for (const std::string& words : refused) {
    EXPECT_EQ(ReadRequestWords(words), std::nullopt) << '"' << words.substr(0, 40) << '"';
  }
}

}  // namespace
}  // namespace zumaro
