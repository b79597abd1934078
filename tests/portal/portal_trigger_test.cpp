#include "window/portal/portal_trigger.h"

#include <gtest/gtest.h>

#include <string>

namespace zumaro::portal {
namespace {

struct TriggerCase {
  const char* name;
  const char* setting;
  const char* trigger;
};

void PrintTo(const TriggerCase& row, std::ostream* out) { *out << row.name; }

class PortalTriggerTest : public ::testing::TestWithParam<TriggerCase> {};

// The names are xkbcommon's, which the portal's back ends read (KDE Plasma's case-blind).
TEST_P(PortalTriggerTest, NamesTheSettingsKeyAsThePortalReadsIt) {
  const TriggerCase& row = GetParam();
  const ShortcutChoice choice = ChooseShortcut(std::string(row.setting));
  ASSERT_TRUE(choice.key.has_value()) << row.setting;
  EXPECT_EQ(PortalTrigger(*choice.key), row.trigger);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PortalTriggerTest,
    ::testing::Values(TriggerCase{"TheDefault", "Meta+Shift+K", "SHIFT+LOGO+k"},
                      TriggerCase{"EveryModifierInOneOrder", "Meta+Alt+Shift+Z", "ALT+SHIFT+LOGO+z"},
                      TriggerCase{"CtrlWithoutAlt", "Ctrl+Shift+F12", "CTRL+SHIFT+F12"},
                      TriggerCase{"LastFunctionKey", "Alt+F35", "ALT+F35"}, TriggerCase{"Digit", "Meta+7", "LOGO+7"},
                      TriggerCase{"Space", "Meta+Space", "LOGO+space"},
                      TriggerCase{"NamedKeyWithUnderscore", "Meta+PgUp", "LOGO+Page_Up"},
                      TriggerCase{"KeypadEnter", "Meta+Enter", "LOGO+KP_Enter"},
                      TriggerCase{"Return", "Meta+Return", "LOGO+Return"},
                      TriggerCase{"Delete", "Meta+Del", "LOGO+Delete"},
                      TriggerCase{"PunctuationByCodePoint", "Meta+,", "LOGO+U002C"},
                      TriggerCase{"AccentedLetterByCodePoint", "Meta+é", "LOGO+U00E9"}),
    [](const ::testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zumaro::portal
