#include "window/placement.h"

#include <algorithm>
#include <cmath>

namespace zumaro {
namespace {

// Far beyond any screen, and small enough that sums of positions and sizes never overflow.
constexpr int kLimitTwips = 1 << 24;
constexpr double kLimit = kLimitTwips;

int RoundToInt(double value) { return static_cast<int>(std::lround(std::clamp(value, -kLimit, kLimit))); }

bool Contains(const PixelRect& area, const PixelRect& window) {
  return window.left >= area.left && window.top >= area.top && window.left + window.width <= area.left + area.width &&
         window.top + window.height <= area.top + area.height;
}

// How much of two rectangles is shared, in square pixels.
double SharedArea(const PixelRect& a, const PixelRect& b) {
  const double width = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
  const double height = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// How far apart two rectangles are, squared; zero when they touch or overlap.
double GapSquared(const PixelRect& a, const PixelRect& b) {
  const double dx = std::max({0, b.left - (a.left + a.width), a.left - (b.left + b.width)});
  const double dy = std::max({0, b.top - (a.top + a.height), a.top - (b.top + b.height)});
  return dx * dx + dy * dy;
}

// Whether area a shows more of the window than area b, or as much and is nearer to it.
bool Closer(const PixelRect& window, const PixelRect& a, const PixelRect& b) {
  const double sharedA = SharedArea(window, a);
  const double sharedB = SharedArea(window, b);
  if (sharedA != sharedB) return sharedA > sharedB;
  return GapSquared(window, a) < GapSquared(window, b);
}

}  // namespace

int PixelsFromTwips(int twips, double dotsPerInch) { return RoundToInt(twips * dotsPerInch / kTwipsPerInch); }

int TwipsFromPixels(int pixels, double dotsPerInch) {
  return RoundToInt(static_cast<double>(pixels) * kTwipsPerInch / dotsPerInch);
}

std::string FormatTwips(int twips) { return std::to_string(twips); }

std::optional<int> ParseTwips(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const std::size_t separator = text.find_first_of(".,");
  const std::string_view whole = text.substr(0, separator);
  const std::string_view fraction = separator == std::string_view::npos ? "" : text.substr(separator + 1);
  const auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if ((whole.empty() && fraction.empty()) || !digits(whole) || !digits(fraction)) return std::nullopt;
  // Decimal digits, kept exact up to the limit, rounded half away from zero.
  long long value = 0;
  for (char c : whole) value = std::min<long long>(value * 10 + (c - '0'), kLimitTwips);
  if (!fraction.empty() && fraction.front() >= '5') ++value;
  return static_cast<int>(std::min<long long>(value, kLimitTwips) * (negative ? -1 : 1));
}

PixelRect Text1Rect(const PixelRect& outer, double dotsPerInch) {
  const int width = TwipsFromPixels(outer.width, dotsPerInch) - kText1RightMarginTwips;
  const int height = TwipsFromPixels(outer.height, dotsPerInch) - kText1BottomMarginTwips;
  return {.left = 0,
          .top = 0,
          .width = PixelsFromTwips(std::max(0, width), dotsPerInch),
          .height = PixelsFromTwips(std::max(0, height), dotsPerInch)};
}

PixelRect PixelsFromPlacement(const Placement& placement, double dotsPerInch) {
  return {.left = PixelsFromTwips(placement.left, dotsPerInch),
          .top = PixelsFromTwips(placement.top, dotsPerInch),
          .width = PixelsFromTwips(placement.width, dotsPerInch),
          .height = PixelsFromTwips(placement.height, dotsPerInch)};
}

Placement PlacementFromPixels(const PixelRect& outer, double dotsPerInch) {
  return {.left = TwipsFromPixels(outer.left, dotsPerInch),
          .top = TwipsFromPixels(outer.top, dotsPerInch),
          .width = TwipsFromPixels(outer.width, dotsPerInch),
          .height = TwipsFromPixels(outer.height, dotsPerInch)};
}

std::optional<Monitor> MonitorOf(const PixelRect& window, const std::vector<Monitor>& monitors) {
  if (monitors.empty()) return std::nullopt;
  return *std::min_element(monitors.begin(), monitors.end(),
                           [&](const Monitor& a, const Monitor& b) { return Closer(window, a.area, b.area); });
}

PixelRect PixelsOnMonitors(const Placement& placement, const std::vector<Monitor>& monitors, double fallbackDpi) {
  for (const Monitor& monitor : monitors) {
    const PixelRect window = PixelsFromPlacement(placement, monitor.dotsPerInch);
    if (MonitorOf(window, monitors)->area == monitor.area) return window;
  }
  return PixelsFromPlacement(placement, fallbackDpi);
}

SizeTwips SizeTwipsFromPixels(const PixelRect& outer, double dotsPerInch) {
  return {.width = TwipsFromPixels(outer.width, dotsPerInch), .height = TwipsFromPixels(outer.height, dotsPerInch)};
}

PixelRect AtNewDpi(const PixelRect& suggested, const SizeTwips& size, double dotsPerInch) {
  return {.left = suggested.left,
          .top = suggested.top,
          .width = PixelsFromTwips(size.width, dotsPerInch),
          .height = PixelsFromTwips(size.height, dotsPerInch)};
}

PixelRect BringOntoScreen(const PixelRect& window, const std::vector<PixelRect>& workAreas) {
  if (workAreas.empty()) return window;
  for (const PixelRect& area : workAreas) {
    if (Contains(area, window)) return window;
  }
  // The area that shows most of the window, or else the nearest one.
  const PixelRect& target = *std::min_element(workAreas.begin(), workAreas.end(),
                                              [&](const auto& a, const auto& b) { return Closer(window, a, b); });
  PixelRect moved = window;
  moved.width = std::min(window.width, target.width);
  moved.height = std::min(window.height, target.height);
  moved.left = std::clamp(window.left, target.left, target.left + target.width - moved.width);
  moved.top = std::clamp(window.top, target.top, target.top + target.height - moved.height);
  return moved;
}

}  // namespace zumaro
