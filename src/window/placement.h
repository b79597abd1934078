#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zumaro {

// A rectangle on the screen in pixels, from the screen's top-left corner. Built with designated
// initializers, as Placement is: the two look alike.
struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The window's outer position and size in twips, as the settings store keeps them ("LEFT",
// "TOP", "WIDTH", "HEIGHT").
struct Placement {
  int left = 100;
  int top = 100;
  int width = 2500;
  int height = 2500;
  bool operator==(const Placement&) const = default;
};

inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kText1RightMarginTwips = 100;
inline constexpr int kText1BottomMarginTwips = 600;
// The smallest window whose text box is still of use; a stored size below it grows to it.
inline constexpr int kMinimumWidthTwips = 1500;
inline constexpr int kMinimumHeightTwips = 1500;

int PixelsFromTwips(int twips, double dotsPerInch);
int TwipsFromPixels(int pixels, double dotsPerInch);

// Twips as the store writes them: whole decimal numbers.
std::string FormatTwips(int twips);
// A stored value: a decimal number, possibly with a fraction after '.' or ',' (the user's
// decimal separator), rounded to whole twips; nothing when the text is not such a number.
std::optional<int> ParseTwips(std::string_view text);

// Text1's size for the window's outer size: 100 twips narrower, 600 twips lower, never negative.
PixelRect Text1Rect(const PixelRect& outer, double dotsPerInch);

PixelRect PixelsFromPlacement(const Placement& placement, double dotsPerInch);
Placement PlacementFromPixels(const PixelRect& outer, double dotsPerInch);

// A monitor's rectangle in pixels and its logical dots per inch, which may differ from one
// monitor to the next.
struct Monitor {
  PixelRect area;
  double dotsPerInch = 96;
};

// The monitor a window is on, as Windows counts it: the one that shows most of it, or else the
// nearest. Nothing when there is no monitor.
std::optional<Monitor> MonitorOf(const PixelRect& window, const std::vector<Monitor>& monitors);

// A placement is stored at the dpi of the monitor the window was on: it is read back at the dpi
// of the first monitor (the primary comes first) on which it lands when read at that monitor's
// dpi, or at `fallbackDpi` when it lands on none that way.
PixelRect PixelsOnMonitors(const Placement& placement, const std::vector<Monitor>& monitors, double fallbackDpi);

// The window's outer size in twips, kept while it goes from one monitor to another: converting
// it to each monitor's pixels from the same twips never lets rounding add up.
struct SizeTwips {
  int width = 0;
  int height = 0;
  bool operator==(const SizeTwips&) const = default;
};

SizeTwips SizeTwipsFromPixels(const PixelRect& outer, double dotsPerInch);
// Where the system suggests the window go at a new dpi, with its size in twips at that dpi.
PixelRect AtNewDpi(const PixelRect& suggested, const SizeTwips& size, double dotsPerInch);

// A window not wholly on one work area is moved, and shrunk if it must, wholly onto the one
// that shows most of it, or else the nearest: a monitor that was unplugged does not take the
// window with it, and its title bar always stays within reach.
PixelRect BringOntoScreen(const PixelRect& window, const std::vector<PixelRect>& workAreas);

}  // namespace zumaro
