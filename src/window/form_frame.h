#pragma once

#include <optional>
#include <string>
#include <vector>

#include "window/placement.h"

namespace zumaro {

// What the window's events need of the platform besides the form's content: the window's
// frame on the screen, and facts about the running program.
class FormFrame {
 public:
  virtual ~FormFrame() = default;

  // The window's outer rectangle, border, title bar and menu bar included.
  virtual PixelRect outerRect() const = 0;
  virtual void setOuterRect(const PixelRect& outer) = 0;
  // The parts of each screen that windows may use.
  virtual std::vector<PixelRect> workAreas() const = 0;
  // Logical dots per inch of the window's screen: what one twip is in pixels.
  virtual double dotsPerInch() const = 0;
  // Every screen with its own logical dots per inch, the primary first.
  virtual std::vector<Monitor> monitors() const = 0;

  virtual void setText1Rect(const PixelRect& rect) = 0;
  // Puts the window above all other windows, without moving, sizing or activating it.
  virtual void stayOnTop() = 0;
  // Brings the window to the front and activates it, restored if it was minimized: a later
  // start asked for it.
  virtual void comeForward() = 0;

  // The running executable's last-modified date and time in the user's locale, short date
  // then time; nothing when it cannot be read.
  virtual std::optional<std::u16string> executableDate() const = 0;
};

}  // namespace zumaro
