#include "window/shortcut_setting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "window/texts.h"

namespace zumaro {
namespace {

struct SettingCase {
  const char* name;
  std::optional<std::string> setting;
  std::optional<ShortcutKey> key;
  ShortcutProblem problem;
};

void PrintTo(const SettingCase& row, std::ostream* out) { *out << row.name; }

constexpr unsigned kMetaShift = kMetaModifier | kShiftModifier;

class ShortcutSettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(ShortcutSettingTest, ReadsTheKeyOrSaysWhyNot) {
  const SettingCase& row = GetParam();
  const ShortcutChoice choice = ChooseShortcut(row.setting);
  EXPECT_EQ(choice.key, row.key);
  EXPECT_EQ(choice.problem, row.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ShortcutSettingTest,
    ::testing::Values(
        SettingCase{"AbsentIsSuperShiftK", std::nullopt, ShortcutKey{kMetaShift, 'k'}, ShortcutProblem::None},
        SettingCase{"MetaShiftK", "Meta+Shift+K", ShortcutKey{kMetaShift, 'k'}, ShortcutProblem::None},
        SettingCase{"NamesInAnyCaseAndOrder", "shift+meta+k", ShortcutKey{kMetaShift, 'k'}, ShortcutProblem::None},
        SettingCase{"FunctionKey", "Meta+Shift+F12", ShortcutKey{kMetaShift, keysyms::kF1 + 11}, ShortcutProblem::None},
        SettingCase{"LastFunctionKey", "Alt+f35", ShortcutKey{kAltModifier, keysyms::kF1 + 34}, ShortcutProblem::None},
        SettingCase{"CtrlShift", "Ctrl+Shift+K", ShortcutKey{kControlModifier | kShiftModifier, 'k'},
                    ShortcutProblem::None},
        SettingCase{"AltAlone", "Alt+F9", ShortcutKey{kAltModifier, keysyms::kF1 + 8}, ShortcutProblem::None},
        SettingCase{"AccentedLetterBySmallKeysym", "Meta+Shift+É", ShortcutKey{kMetaShift, 0xe9},
                    ShortcutProblem::None},
        SettingCase{"Punctuation", "Meta+Shift+,", ShortcutKey{kMetaShift, ','}, ShortcutProblem::None},
        SettingCase{"PlusIsAKeyToo", "Ctrl++", ShortcutKey{kControlModifier, '+'}, ShortcutProblem::None},
        SettingCase{"Digit", "Meta+2", ShortcutKey{kMetaModifier, '2'}, ShortcutProblem::None},
        SettingCase{"NamedKey", "Meta+Shift+PgDown", ShortcutKey{kMetaShift, keysyms::kPageDown},
                    ShortcutProblem::None},
        SettingCase{"NamedKeyInAnyCase", "META+ESC", ShortcutKey{kMetaModifier, keysyms::kEscape},
                    ShortcutProblem::None},
        SettingCase{"SpaceByItsName", "Ctrl+Space", ShortcutKey{kControlModifier, ' '}, ShortcutProblem::None},
        SettingCase{"SurroundingSpaces", "  Meta+Shift+K ", ShortcutKey{kMetaShift, 'k'}, ShortcutProblem::None},
        SettingCase{"EmptyTurnsItOff", "", std::nullopt, ShortcutProblem::None},
        SettingCase{"BlankTurnsItOff", "   ", std::nullopt, ShortcutProblem::None},
        // AltGr is Ctrl+Alt on Windows, and typed so out of habit elsewhere: € is Ctrl+Alt+E.
        SettingCase{"CtrlAltIsAltGr", "Ctrl+Alt+E", std::nullopt, ShortcutProblem::AltGrClash},
        SettingCase{"CtrlAltWithMoreIsAltGr", "Meta+Ctrl+Alt+E", std::nullopt, ShortcutProblem::AltGrClash},
        SettingCase{"NoModifier", "K", std::nullopt, ShortcutProblem::NoModifier},
        SettingCase{"ShiftIsTyping", "Shift+K", std::nullopt, ShortcutProblem::NoModifier},
        SettingCase{"FunctionKeyAlone", "F12", std::nullopt, ShortcutProblem::NoModifier},
        SettingCase{"Garbage", "garbage", std::nullopt, ShortcutProblem::Unreadable},
        SettingCase{"ModifiersWithoutKey", "Meta+Shift+", std::nullopt, ShortcutProblem::Unreadable},
        SettingCase{"ModifierAlone", "Meta", std::nullopt, ShortcutProblem::Unreadable},
        SettingCase{"UnknownModifier", "Super+Shift+K", std::nullopt, ShortcutProblem::Unreadable},
        SettingCase{"TwoKeysInARow", "Meta+Shift+K, Ctrl+X", std::nullopt, ShortcutProblem::Unreadable},
        SettingCase{"KeypadModifier", "Meta+Num+5", std::nullopt, ShortcutProblem::Unreadable},
        SettingCase{"NoSuchFunctionKey", "Meta+F36", std::nullopt, ShortcutProblem::Unreadable},
        SettingCase{"CharacterBeyondLatin1", "Meta+Shift+Ж", std::nullopt, ShortcutProblem::Unreadable},
        SettingCase{"KeyWithoutKeysymHere", "Meta+Shift+Volume Up", std::nullopt, ShortcutProblem::Unreadable}),
    [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

TEST(ShortcutSettingTest, KeepsTheTextAsWrittenToNameIt) {
  EXPECT_EQ(ChooseShortcut(std::string("ctrl+alt+e")).text, "ctrl+alt+e");
  EXPECT_EQ(ChooseShortcut(std::nullopt).text, kDefaultShortcut);
}

TEST(ShortcutProblemTextTest, NamesTheKeyItsProblemAndWhereToChooseAnother) {
  EXPECT_EQ(ShortcutProblemText(ShortcutProblem::Taken, u"Meta+Shift+K", texts::kShortcutSettingInFile),
            std::u16string(texts::kShortcutStart) + u"Meta+Shift+K" + std::u16string(texts::kShortcutTaken) +
                std::u16string(texts::kShortcutSettingInFile));
  EXPECT_EQ(ShortcutProblemText(ShortcutProblem::AltGrClash, u"Ctrl+Alt+É", texts::kShortcutSettingInRegistry),
            std::u16string(texts::kShortcutStart) + u"Ctrl+Alt+É" + std::u16string(texts::kShortcutAltGr) +
                std::u16string(texts::kShortcutSettingInRegistry));
  EXPECT_EQ(ShortcutProblemText(ShortcutProblem::None, u"Meta+Shift+K", texts::kShortcutSettingInFile), u"");
}

}  // namespace
}  // namespace zumaro
