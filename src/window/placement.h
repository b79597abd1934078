#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zumaro {

// A rectangle on the screen in pixels, from the screen's top-left corner.
struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The window's outer position and size in twips, as the settings store keeps them.
struct Placement {
  int top = 100;
  int left = 100;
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

// A window not wholly on one work area is moved, and shrunk if it must, wholly onto the one
// that shows most of it, or else the nearest: a monitor that was unplugged does not take the
// window with it, and its title bar always stays within reach.
PixelRect BringOntoScreen(const PixelRect& window, const std::vector<PixelRect>& workAreas);

}  // namespace zumaro
