// The conversion cycle over random sequences of copies, ticks, commands and clipboard troubles,
// on the fakes, against what must always hold: the user's text is never lost, nothing is
// written that may not be, no box comes without a cause and none stacks on another.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "folding/strip_accents.h"
#include "window/clipboard.h"
#include "window/conversion_cycle.h"
#include "window/fakes.h"

namespace {

using zumaro::testing::FakeClipboard;
using zumaro::testing::FakeForm;

const std::array<std::u16string, 8> kCopies = {
    u"Noël", u"@]}Élève", u"@]}@]}à", u"@]}", u"", u"plain", u"@]}Noël", u"é@]}",
};

void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  FakeClipboard clipboard;
  FakeForm form;
  int boxesOpen = 0;
  form.whileBoxIsOpen = [&] {
    Require(++boxesOpen == 1);
    --boxesOpen;
  };
  zumaro::testing::FakeWorker worker;
  zumaro::testing::FakeScheduler scheduler;
  zumaro::ModalBoxes boxes{form, scheduler};
  zumaro::Clipboard cached{clipboard};
  zumaro::ConversionCycle cycle{cached, form, boxes, worker, scheduler};
  // Texts large enough to take the worker a while, and owners slow to deliver: their ends wait
  // for a step of their own.
  bool workerSlow = false;
  bool ownerSlow = false;
  // What the event loop delivers after a step; it never goes on by itself for long.
  const auto settle = [&] {
    for (int rounds = 0; (clipboard.fetching() && !ownerSlow) || (worker.busy() && !workerSlow); ++rounds) {
      Require(rounds < 100);
      if (!ownerSlow) clipboard.deliverFetch();
      if (!workerSlow) worker.finish();
    }
  };
  // The user's text: what was last copied, less its prefixes; what Unkill brought back after.
  std::optional<std::u16string> users;

  while (input.remaining_bytes() > 0) {
    const int writesBefore = clipboard.writes;
    const std::size_t boxesBefore = form.boxes.size();
    const bool secretBefore = clipboard.secret && clipboard.content.has_value();
    const std::u16string tagBefore = form.Tag;
    bool mayWrite = false;
    switch (input.ConsumeIntegralInRange(0, 15)) {
      case 0: {
        const std::u16string& copied = kCopies[input.ConsumeIntegralInRange<std::size_t>(0, kCopies.size() - 1)];
        clipboard.content = copied;
        clipboard.secret = input.ConsumeBool();
        clipboard.changed();
        users = std::u16string(zumaro::WithoutPrefixes(copied));
        break;
      }
      case 1:
        clipboard.content.reset();  // the user copies a picture
        clipboard.changed();
        users.reset();
        break;
      case 2:
      case 3:
        mayWrite = true;  // a prefixed copy not yet converted, or a busy step tried again
        cycle.tick();
        settle();
        break;
      case 4:
        mayWrite = true;
        // As the door asks for it: never while the cycle is busy.
        if (!cycle.busy()) cycle.command();
        settle();
        break;
      case 5:
        clipboard.failWrites = input.ConsumeBool();
        break;
      case 6:
        clipboard.ignoreWrites = input.ConsumeBool();
        break;
      case 7:
        clipboard.failReads = input.ConsumeBool();
        break;
      case 8:
        clipboard.busyWrites = input.ConsumeIntegralInRange(0, 30);
        break;
      case 9:
        clipboard.failReadsAfterWrite = input.ConsumeBool();
        break;
      case 10:
        ownerSlow = input.ConsumeBool();
        clipboard.busyReads = input.ConsumeIntegralInRange(0, 30);
        break;
      case 11:
        workerSlow = input.ConsumeBool();
        break;
      case 12:
        mayWrite = true;
        worker.finish();
        break;
      case 13:
        mayWrite = true;  // the cycle's own retry of a busy step
        scheduler.fire();
        break;
      case 14:
        mayWrite = true;  // the owner delivers
        clipboard.deliverFetch();
        break;
      case 15:
        // A rich copy's formatting beside the text, which Kill keeps, or cannot keep.
        if (input.ConsumeBool()) {
          clipboard.formats = {{"text/html", "<b>texte</b>"}, {"image/png", "\x89PNG"}};
        } else {
          clipboard.formats.clear();
        }
        clipboard.loseFormats = input.ConsumeBool();
        break;
    }
    // Unkill, asked now or waiting for a busy clipboard, brings the saved original back over
    // what the user copied since.
    if (clipboard.writes != writesBefore && !tagBefore.empty() && clipboard.content == tagBefore) users = tagBefore;
    // Nothing is written but by a tick or a command, and never over a secret.
    Require(clipboard.writes == writesBefore || (mayWrite && !secretBefore));
    // At most one box for one event.
    Require(form.boxes.size() <= boxesBefore + 1);
    // The user's text is on the clipboard as copied, without its prefixes, or saved.
    if (users && !users->empty()) {
      const bool onClipboard =
          clipboard.content && (zumaro::WithoutPrefixes(*clipboard.content) == *users ||
                                (form.Tag == *users && *clipboard.content == zumaro::StripAccents(*users)));
      Require(onClipboard || form.Tag == *users);
    }
  }
  return 0;
}
