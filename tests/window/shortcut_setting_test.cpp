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

// The one sentence for every problem, on both systems: the key as the setting writes it, what
// went wrong (in the system's or the portal's words where they gave some), and where to choose
// another key.
TEST(ShortcutProblemTextTest, NamesTheKeyItsProblemAndWhereToChooseAnother) {
  const std::u16string start(texts::kShortcutStart);
  const std::u16string inFile(texts::kShortcutSettingInFile);
  const std::u16string inRegistry(texts::kShortcutSettingInRegistry);
  struct Case {
    ShortcutProblem problem;
    std::u16string name;
    ShortcutSettingPlace where;
    std::u16string reason;
    std::u16string sentence;
  };
  const Case cases[] = {
      {ShortcutProblem::Taken, u"Meta+Shift+K", ShortcutSettingPlace::ConfFile, u"",
       start + u"Meta+Shift+K" + std::u16string(texts::kShortcutTaken) + inFile},
      {ShortcutProblem::Taken, u"Meta+Shift+K", ShortcutSettingPlace::Registry, u"",
       start + u"Meta+Shift+K" + std::u16string(texts::kShortcutTaken) + inRegistry},
      {ShortcutProblem::AltGrClash, u"Ctrl+Alt+É", ShortcutSettingPlace::Registry, u"",
       start + u"Ctrl+Alt+É" + std::u16string(texts::kShortcutAltGr) + inRegistry},
      {ShortcutProblem::Unreadable, u"Meta+Ж", ShortcutSettingPlace::ConfFile, u"",
       start + u"Meta+Ж" + std::u16string(texts::kShortcutUnreadable) + inFile},
      {ShortcutProblem::RefusedByXServer, u"Meta+Shift+K", ShortcutSettingPlace::ConfFile, u"",
       start + u"Meta+Shift+K" + std::u16string(texts::kShortcutRefused) + inFile},
      {ShortcutProblem::RefusedByPortal, u"Meta+Shift+K", ShortcutSettingPlace::ConfFile, u"BindShortcuts: 2",
       u"Le raccourci clavier « Meta+Shift+K » n'a pas pu être mis en place : le portail du bureau l'a refusé "
       u"(BindShortcuts: 2). SHORTCUT sous [ZUMARO] dans PELMIRA.conf choisit une autre touche, par exemple "
       u"Meta+Shift+K ; vide, il n'y a pas de raccourci."},
      {ShortcutProblem::RefusedByWindows, u"Meta+Shift+K", ShortcutSettingPlace::Registry, u"Accès refusé.",
       u"Le raccourci clavier « Meta+Shift+K » n'a pas pu être mis en place : Accès refusé. La valeur SHORTCUT de "
       u"HKEY_CURRENT_USER\\Software\\PELMIRA\\ZUMARO choisit une autre touche, par exemple Meta+Shift+K ; vide, "
       u"il n'y a pas de raccourci."},
      {ShortcutProblem::None, u"Meta+Shift+K", ShortcutSettingPlace::ConfFile, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.problem));
    EXPECT_EQ(ShortcutProblemText(c.problem, c.name, c.where, c.reason), c.sentence);
  }
}

}  // namespace
}  // namespace zumaro
