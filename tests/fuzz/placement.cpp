// The placement rule over any stored values and screens: nothing overflows (UBSan), and the
// window comes out wholly on a work area whenever one can hold it.
#include "window/placement.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Take(const std::uint8_t*& data, std::size_t& size) {
  std::int32_t value = 0;
  const std::size_t n = size < sizeof(value) ? size : sizeof(value);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zumaro::PixelRect;
  const double dpi = 48 + (Take(data, size) & 0x1FF);
  const zumaro::Placement stored{.left = Take(data, size),
                                 .top = Take(data, size),
                                 .width = std::max(zumaro::kMinimumWidthTwips, Take(data, size)),
                                 .height = std::max(zumaro::kMinimumHeightTwips, Take(data, size))};
  std::vector<PixelRect> areas;
  while (size >= 8 && areas.size() < 4) {
    // Screens of sane sizes anywhere within reach of 16-bit X coordinates.
    const int left = static_cast<std::int16_t>(Take(data, size));
    const int top = static_cast<std::int16_t>(Take(data, size) >> 16);
    areas.push_back({.left = left, .top = top, .width = 200 + (left & 0x1FFF), .height = 200 + (top & 0xFFF)});
  }
  const PixelRect window = zumaro::PixelsFromPlacement(stored, dpi);
  const PixelRect placed = zumaro::BringOntoScreen(window, areas);
  (void)zumaro::PlacementFromPixels(placed, dpi);
  (void)zumaro::Text1Rect(placed, dpi);
  bool onOne = areas.empty();
  for (const PixelRect& area : areas) {
    onOne = onOne || (placed.left >= area.left && placed.top >= area.top &&
                      placed.left + placed.width <= area.left + area.width &&
                      placed.top + placed.height <= area.top + area.height);
  }
  if (!onOne) std::abort();
  return 0;
}
