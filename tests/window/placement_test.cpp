#include "window/placement.h"

#include <gtest/gtest.h>

namespace zumaro {
namespace {

TEST(Placement, ConvertsTwipsAndPixelsAtTheScreensDpi) {
  EXPECT_EQ(PixelsFromTwips(1500, 96), 100);
  EXPECT_EQ(TwipsFromPixels(100, 96), 1500);
  EXPECT_EQ(PixelsFromTwips(2500, 96), 167);  // 166.67
  EXPECT_EQ(PixelsFromTwips(1440, 144), 144);
  EXPECT_EQ(TwipsFromPixels(150, 144), 1500);
  EXPECT_EQ(PixelsFromTwips(-300, 96), -20);
}

TEST(Placement, DefaultsAreThoseOfAFirstStart) {
  EXPECT_EQ(PixelsFromPlacement(Placement{}, 96), (PixelRect{7, 7, 167, 167}));
  const PixelRect saved{103, 57, 320, 240};
  EXPECT_EQ(PixelsFromPlacement(PlacementFromPixels(saved, 96), 96), saved);
  EXPECT_EQ(PlacementFromPixels(saved, 96), (Placement{855, 1545, 4800, 3600}));
}

TEST(Placement, ParsesStoredValues) {
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"1545", 1545},
      {"-30", -30},
      {" 100 ", 100},
      {"1545.4", 1545},
      {"1545,5", 1546},
      {"0", 0},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"12px", std::nullopt},
      {"1e3", std::nullopt},
      {"+5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"99999999999999999999", 1 << 24},
      {"-1545,5", -1546},
      {"1545.49999", 1545},
      {",5", 1},
      {"-", std::nullopt},
      {"1,2,3", std::nullopt},
  };
  for (const auto& [text, twips] : cases) EXPECT_EQ(ParseTwips(text), twips) << '"' << text << '"';
  EXPECT_EQ(FormatTwips(-1545), "-1545");
}

TEST(Placement, Text1KeepsItsMarginsAndNeverGoesNegative) {
  // 2500 x 2500 twips at 96 dpi: Text1 is 2400 x 1900 twips.
  EXPECT_EQ(Text1Rect({7, 7, 167, 167}, 96), (PixelRect{0, 0, 160, 127}));
  EXPECT_EQ(Text1Rect({0, 0, 6, 39}, 96), (PixelRect{0, 0, 0, 0}));
}

TEST(Placement, KeepsAWindowWhollyOnAScreen) {
  const std::vector<PixelRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  for (const PixelRect window : {PixelRect{7, 7, 167, 167}, PixelRect{2000, 500, 300, 300}, PixelRect{0, 0, 1920, 1080},
                                 PixelRect{2900, 724, 300, 300}}) {
    EXPECT_EQ(BringOntoScreen(window, screens), window);
  }
}

TEST(Placement, BringsAWindowPartlyOffAScreenWhollyOntoIt) {
  const std::vector<PixelRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  // Caption above the top edge, a sliver past the right edge, astride both screens.
  EXPECT_EQ(BringOntoScreen({100, -190, 300, 200}, screens), (PixelRect{100, 0, 300, 200}));
  EXPECT_EQ(BringOntoScreen({3199, 100, 300, 200}, screens), (PixelRect{2900, 100, 300, 200}));
  EXPECT_EQ(BringOntoScreen({1800, 100, 400, 200}, screens), (PixelRect{1920, 100, 400, 200}));
}

TEST(Placement, ConvertsHugeValuesWithoutOverflow) {
  EXPECT_EQ(TwipsFromPixels(15'000'000, 144), 1 << 24);
  EXPECT_EQ(TwipsFromPixels(-15'000'000, 96), -(1 << 24));
}

TEST(Placement, BringsAWindowOffEveryScreenOntoTheNearest) {
  const std::vector<PixelRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  // Left on a monitor that was unplugged, right of the second one.
  EXPECT_EQ(BringOntoScreen({3500, 200, 300, 300}, screens), (PixelRect{2900, 200, 300, 300}));
  // Above and left of the first.
  EXPECT_EQ(BringOntoScreen({-900, -700, 300, 300}, screens), (PixelRect{0, 0, 300, 300}));
  // Larger than the screen it comes back to.
  EXPECT_EQ(BringOntoScreen({0, 5000, 4000, 2000}, screens), (PixelRect{0, 0, 1920, 1080}));
  EXPECT_EQ(BringOntoScreen({5000, 5000, 100, 100}, {}), (PixelRect{5000, 5000, 100, 100}));
}

}  // namespace
}  // namespace zumaro
