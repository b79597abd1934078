#include "window/placement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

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
  EXPECT_EQ(PixelsFromPlacement(Placement{}, 96), (PixelRect{.left = 7, .top = 7, .width = 167, .height = 167}));
  const PixelRect saved{.left = 103, .top = 57, .width = 320, .height = 240};
  EXPECT_EQ(PixelsFromPlacement(PlacementFromPixels(saved, 96), 96), saved);
  EXPECT_EQ(PlacementFromPixels(saved, 96), (Placement{.left = 1545, .top = 855, .width = 4800, .height = 3600}));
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
  EXPECT_EQ(Text1Rect({.left = 7, .top = 7, .width = 167, .height = 167}, 96),
            (PixelRect{.left = 0, .top = 0, .width = 160, .height = 127}));
  EXPECT_EQ(Text1Rect({.left = 0, .top = 0, .width = 6, .height = 39}, 96),
            (PixelRect{.left = 0, .top = 0, .width = 0, .height = 0}));
}

TEST(Placement, KeepsAWindowWhollyOnAScreen) {
  const std::vector<PixelRect> screens = {{.left = 0, .top = 0, .width = 1920, .height = 1080},
                                          {.left = 1920, .top = 0, .width = 1280, .height = 1024}};
  for (const PixelRect window : {PixelRect{.left = 7, .top = 7, .width = 167, .height = 167},
                                 PixelRect{.left = 2000, .top = 500, .width = 300, .height = 300},
                                 PixelRect{.left = 0, .top = 0, .width = 1920, .height = 1080},
                                 PixelRect{.left = 2900, .top = 724, .width = 300, .height = 300}}) {
    EXPECT_EQ(BringOntoScreen(window, screens), window);
  }
}

TEST(Placement, BringsAWindowPartlyOffAScreenWhollyOntoIt) {
  const std::vector<PixelRect> screens = {{.left = 0, .top = 0, .width = 1920, .height = 1080},
                                          {.left = 1920, .top = 0, .width = 1280, .height = 1024}};
  // Caption above the top edge, a sliver past the right edge, astride both screens.
  EXPECT_EQ(BringOntoScreen({.left = 100, .top = -190, .width = 300, .height = 200}, screens),
            (PixelRect{.left = 100, .top = 0, .width = 300, .height = 200}));
  EXPECT_EQ(BringOntoScreen({.left = 3199, .top = 100, .width = 300, .height = 200}, screens),
            (PixelRect{.left = 2900, .top = 100, .width = 300, .height = 200}));
  EXPECT_EQ(BringOntoScreen({.left = 1800, .top = 100, .width = 400, .height = 200}, screens),
            (PixelRect{.left = 1920, .top = 100, .width = 400, .height = 200}));
}

TEST(Placement, ConvertsHugeValuesWithoutOverflow) {
  EXPECT_EQ(TwipsFromPixels(15'000'000, 144), 1 << 24);
  EXPECT_EQ(TwipsFromPixels(-15'000'000, 96), -(1 << 24));
}

TEST(Placement, BringsAWindowOffEveryScreenOntoTheNearest) {
  const std::vector<PixelRect> screens = {{.left = 0, .top = 0, .width = 1920, .height = 1080},
                                          {.left = 1920, .top = 0, .width = 1280, .height = 1024}};
  // Left on a monitor that was unplugged, right of the second one.
  EXPECT_EQ(BringOntoScreen({.left = 3500, .top = 200, .width = 300, .height = 300}, screens),
            (PixelRect{.left = 2900, .top = 200, .width = 300, .height = 300}));
  // Above and left of the first.
  EXPECT_EQ(BringOntoScreen({.left = -900, .top = -700, .width = 300, .height = 300}, screens),
            (PixelRect{.left = 0, .top = 0, .width = 300, .height = 300}));
  // Larger than the screen it comes back to.
  EXPECT_EQ(BringOntoScreen({.left = 0, .top = 5000, .width = 4000, .height = 2000}, screens),
            (PixelRect{.left = 0, .top = 0, .width = 1920, .height = 1080}));
  EXPECT_EQ(BringOntoScreen({.left = 5000, .top = 5000, .width = 100, .height = 100}, {}),
            (PixelRect{.left = 5000, .top = 5000, .width = 100, .height = 100}));
}

// The scales Windows offers: 100 %, 125 %, 150 %, 175 %, 200 % and 300 %.
const double kDpis[] = {96, 120, 144, 168, 192, 288};

TEST(PlacementAtEachDpi, PixelsComeBackExactlyThroughTwips) {
  for (const double dpi : kDpis) {
    for (int pixels = -2000; pixels <= 4000; ++pixels) {
      ASSERT_EQ(PixelsFromTwips(TwipsFromPixels(pixels, dpi), dpi), pixels) << pixels << " px at " << dpi << " dpi";
    }
  }
}

TEST(PlacementAtEachDpi, TwipsComeBackWithinHalfAPixel) {
  for (const double dpi : kDpis) {
    // Half a pixel, and half a twip for rounding the way back.
    const double halfPixel = kTwipsPerInch / dpi / 2 + 0.5;
    for (int twips = -3000; twips <= 60000; ++twips) {
      const int back = TwipsFromPixels(PixelsFromTwips(twips, dpi), dpi);
      ASSERT_LE(std::abs(back - twips), halfPixel) << twips << " twips at " << dpi << " dpi";
      // Saved again, it stays: a window reopened and closed many times does not creep.
      ASSERT_EQ(TwipsFromPixels(PixelsFromTwips(back, dpi), dpi), back) << twips << " twips at " << dpi << " dpi";
    }
  }
}

TEST(PlacementAtEachDpi, TheDefaultWindowIsTheSameLengthOnEveryMonitor) {
  // 2500 twips is 1.736 inches: 166.7 px at 96 dpi, 208.3 at 120, 250 at 144, 291.7 at 168,
  // 333.3 at 192, 500 at 288.
  const std::vector<std::pair<double, int>> cases = {{96, 167},  {120, 208}, {144, 250},
                                                     {168, 292}, {192, 333}, {288, 500}};
  for (const auto& [dpi, pixels] : cases) {
    EXPECT_EQ(
        PixelsFromPlacement(Placement{}, dpi),
        (PixelRect{
            .left = PixelsFromTwips(100, dpi), .top = PixelsFromTwips(100, dpi), .width = pixels, .height = pixels}))
        << dpi << " dpi";
  }
}

TEST(PlacementAtEachDpi, AWindowMovedFromMonitorToMonitorKeepsItsSizeInTwips) {
  const SizeTwips size{.width = 2505, .height = 4321};
  const PixelRect start = AtNewDpi({.left = 40, .top = 50, .width = 0, .height = 0}, size, 96);
  PixelRect window = start;
  // Every pair of scales, to and fro, many times over: no pixel is gained or lost.
  for (int round = 0; round < 50; ++round) {
    for (const double from : kDpis) {
      for (const double to : kDpis) {
        window = AtNewDpi({.left = window.left + 1, .top = window.top, .width = 0, .height = 0}, size, from);
        window = AtNewDpi(window, size, to);
        ASSERT_EQ(window.width, PixelsFromTwips(size.width, to)) << from << " to " << to << " dpi";
        ASSERT_EQ(window.height, PixelsFromTwips(size.height, to)) << from << " to " << to << " dpi";
        // Stored from any monitor, the size is the same within one of that monitor's pixels.
        const SizeTwips stored = SizeTwipsFromPixels(window, to);
        ASSERT_LE(std::abs(stored.width - size.width), kTwipsPerInch / to / 2 + 0.5);
        ASSERT_LE(std::abs(stored.height - size.height), kTwipsPerInch / to / 2 + 0.5);
      }
    }
  }
  EXPECT_EQ(AtNewDpi(start, size, 96), start);
  EXPECT_EQ(AtNewDpi({.left = 1920, .top = -8, .width = 10, .height = 10}, size, 144),
            (PixelRect{.left = 1920, .top = -8, .width = 251, .height = 432}))
      << "the system's suggested place is kept";
}

TEST(PlacementAtEachDpi, ReopensOnTheMonitorItWasClosedOn) {
  // A laptop at 150 % (the primary), a monitor at 100 % to its right and one at 200 % to its left.
  // (A monitor denser than the primary to its right or below it is the layout where a window
  // near its left or top edge reads as a place on the primary too: the primary wins then.)
  const std::vector<Monitor> monitors = {
      {.area = {.left = 0, .top = 0, .width = 2880, .height = 1800}, .dotsPerInch = 144},
      {.area = {.left = 2880, .top = 0, .width = 1920, .height = 1080}, .dotsPerInch = 96},
      {.area = {.left = -3840, .top = 0, .width = 3840, .height = 2160}, .dotsPerInch = 192},
  };
  const std::vector<PixelRect> windows = {
      {.left = 15, .top = 15, .width = 250, .height = 250},    {.left = 2600, .top = 100, .width = 251, .height = 400},
      {.left = 2890, .top = 10, .width = 167, .height = 167},  {.left = 4700, .top = 1000, .width = 300, .height = 200},
      {.left = -3800, .top = 10, .width = 333, .height = 333}, {.left = -400, .top = 1900, .width = 333, .height = 500},
      {.left = 2800, .top = 500, .width = 300, .height = 300},  // astride the laptop and the 100 % monitor
  };
  for (const PixelRect& window : windows) {
    const Monitor on = *MonitorOf(window, monitors);
    const Placement stored = PlacementFromPixels(window, on.dotsPerInch);
    EXPECT_EQ(PixelsOnMonitors(stored, monitors, 144), window) << window.left << ',' << window.top;
  }
}

TEST(PlacementAtEachDpi, OneMonitorReadsThePlacementAtItsDpi) {
  for (const double dpi : kDpis) {
    const std::vector<Monitor> one = {
        {.area = {.left = 0, .top = 0, .width = 3840, .height = 2160}, .dotsPerInch = dpi}};
    for (const Placement placement : {Placement{}, Placement{.left = 855, .top = 1545, .width = 4800, .height = 3600}})
      EXPECT_EQ(PixelsOnMonitors(placement, one, 96), PixelsFromPlacement(placement, dpi)) << dpi << " dpi";
    // Off it too: it is the nearest, where the window is brought back.
    const Placement far{.left = 900000, .top = 900000, .width = 2500, .height = 2500};
    EXPECT_EQ(PixelsOnMonitors(far, one, 120), PixelsFromPlacement(far, dpi)) << dpi << " dpi";
  }
  EXPECT_EQ(PixelsOnMonitors(Placement{}, {}, 144), PixelsFromPlacement(Placement{}, 144));
}

TEST(PlacementAtEachDpi, TheMonitorOfAWindowIsTheOneShowingMostOfIt) {
  const std::vector<Monitor> monitors = {
      {.area = {.left = 0, .top = 0, .width = 1920, .height = 1080}, .dotsPerInch = 144},
      {.area = {.left = 1920, .top = 0, .width = 1920, .height = 1080}, .dotsPerInch = 96},
  };
  EXPECT_EQ(MonitorOf({.left = 1800, .top = 0, .width = 200, .height = 100}, monitors)->dotsPerInch, 144);
  EXPECT_EQ(MonitorOf({.left = 1850, .top = 0, .width = 200, .height = 100}, monitors)->dotsPerInch, 96);
  EXPECT_EQ(MonitorOf({.left = 5000, .top = 0, .width = 200, .height = 100}, monitors)->dotsPerInch, 96);
  EXPECT_EQ(MonitorOf({.left = 0, .top = 0, .width = 200, .height = 100}, {}), std::nullopt);
}

}  // namespace
}  // namespace zumaro
