#include "window/form1_events.h"

#include <algorithm>
#include <string>

#include "window/ascii.h"
#include "window/failure.h"
#include "window/texts.h"
#include "zumaro_version.h"

namespace zumaro {
namespace {

const char* const kTop = "TOP";
const char* const kLeft = "LEFT";
const char* const kWidth = "WIDTH";
const char* const kHeight = "HEIGHT";

std::u16string ManualText() {
  std::u16string text;
  for (std::u16string_view line : texts::kManualLines) {
    if (!text.empty()) text += u"\r\n";
    text += line;
  }
  return text;
}

std::u16string AboutTitle(const std::optional<std::u16string>& executableDate) {
  std::u16string title(texts::kAboutTitleStart);
  title += FromAscii(version::kText);
  if (executableDate) {
    title += texts::kAboutTitleDate;
    title += *executableDate;
  }
  return title;
}

}  // namespace

Form1Events::Form1Events(ClipboardAdapter& clipboard, Form& form, FormFrame& frame, SettingsStore& store,
                         Worker& worker, Scheduler& scheduler)
    : adapter_(clipboard),
      frame_(frame),
      store_(store),
      worker_(worker),
      boxes_(form, scheduler),
      clipboard_(clipboard),
      cycle_(clipboard_, form, boxes_, worker, scheduler),
      ascii_(store, cycle_, form, boxes_),
      door_(cycle_, ascii_, boxes_, frame_) {}

void Form1Events::load() {
  // Before the first look: a prefixed copy waiting at start is converted as the option says.
  ascii_.load();
  cycle_.tick();
  // In pixels of the screen it was stored from, which may have another scale than the window's.
  const PixelRect stored = PixelsOnMonitors(readPlacement(), frame_.monitors(), frame_.dotsPerInch());
  frame_.setOuterRect(BringOntoScreen(stored, frame_.workAreas()));
  door_.loaded();
}

Placement Form1Events::readPlacement() {
  const Placement defaults;
  Placement placement;
  const auto read = [&](const char* key, int fallback) {
    const std::optional<std::string> stored = store_.read(key);
    const std::optional<int> twips = stored ? ParseTwips(*stored) : std::nullopt;
    return twips.value_or(fallback);
  };
  placement.top = read(kTop, defaults.top);
  placement.left = read(kLeft, defaults.left);
  placement.width = read(kWidth, defaults.width);
  placement.height = read(kHeight, defaults.height);
  // A window with no width or height could never be found again to be resized.
  if (placement.width <= 0) placement.width = defaults.width;
  if (placement.height <= 0) placement.height = defaults.height;
  placement.width = std::max(placement.width, kMinimumWidthTwips);
  placement.height = std::max(placement.height, kMinimumHeightTwips);
  return placement;
}

void Form1Events::activate() { frame_.stayOnTop(); }

void Form1Events::screensChanged() {
  const PixelRect outer = frame_.outerRect();
  const PixelRect placed = BringOntoScreen(outer, frame_.workAreas());
  if (placed != outer) frame_.setOuterRect(placed);
}

void Form1Events::resize() { frame_.setText1Rect(Text1Rect(frame_.outerRect(), frame_.dotsPerInch())); }

void Form1Events::unload() {
  const Placement placement = PlacementFromPixels(frame_.outerRect(), frame_.dotsPerInch());
  try {
    store_.write(kTop, FormatTwips(placement.top));
    store_.write(kLeft, FormatTwips(placement.left));
    store_.write(kWidth, FormatTwips(placement.width));
    store_.write(kHeight, FormatTwips(placement.height));
    store_.flush();
  } catch (const Failure& failure) {
    // Closing is never refused: the user is told, and the next start takes the defaults.
    boxes_.show(std::u16string(texts::kCannotSavePlacement) + failure.description(), MessageIcon::Critical);
  }
}

void Form1Events::timer() { cycle_.tick(); }

void Form1Events::convertSelectionWith(FocusedProgram& program, Scheduler& scheduler) {
  selection_ = std::make_unique<SelectionConversion>(adapter_, program, cycle_, worker_, scheduler);
  door_.convertSelectionWith(selection_.get());
}

void Form1Events::mnuZUMARO_Click() { door_.request(Request(RequestKind::Kill)); }

void Form1Events::mnuASCII_Click() { door_.request(Request(RequestKind::Ascii, ascii_.on() ? "off" : "on")); }

void Form1Events::mnuMANUEL_Click() { boxes_.show(ManualText(), MessageIcon::None); }

void Form1Events::mnuABOUT_Click() {
  boxes_.show(texts::kAboutPrompt, MessageIcon::Information, AboutTitle(frame_.executableDate()));
}

}  // namespace zumaro
