#include "window/portal/portal_refusal_text.h"

#include <gtest/gtest.h>

namespace zumaro::portal {
namespace {

TEST(PortalRefusalTextTest, NamesTheKeyThePortalsReasonAndWhereToChooseAnother) {
  EXPECT_EQ(PortalRefusalText(u"Meta+Shift+K", u"BindShortcuts: 2"),
            u"Le raccourci clavier « Meta+Shift+K » n'a pas pu être mis en place : le portail du bureau l'a refusé "
            u"(BindShortcuts: 2). SHORTCUT sous [ZUMARO] dans PELMIRA.conf choisit une autre touche, par exemple "
            u"Meta+Shift+K ; vide, il n'y a pas de raccourci.");
}

}  // namespace
}  // namespace zumaro::portal
