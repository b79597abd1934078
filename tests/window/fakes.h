#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window/clipboard_adapter.h"
#include "window/failure.h"
#include "window/focused_program.h"
#include "window/form.h"
#include "window/form_frame.h"
#include "window/scheduler.h"
#include "window/settings_store.h"
#include "window/utf8_text.h"
#include "window/worker.h"

namespace zumaro::testing {

// A clipboard whose fetches wait for deliverFetch(), as they would for the event loop.
class FakeClipboard : public ClipboardAdapter {
 public:
  std::optional<std::u16string> content;  // no plain text when empty (a picture, say)
  // The formats beside the text, by name, as a browser or a word processor offers them.
  std::map<std::string, std::string> formats;
  bool secret = false;
  // Keeping the formats fails, or they are larger than allowed.
  bool loseFormats = false;
  std::size_t keptMostBytes = 0;
  bool failReads = false;
  bool failWrites = false;
  bool failReadsAfterWrite = false;
  bool ignoreWrites = false;  // the system drops the write without a word
  // Another program's copy that lands in the middle of the next write, or the moment after the
  // next check of what was written.
  std::optional<std::u16string> copyDuringWrite;
  std::optional<std::u16string> copyAfterCheck;
  // holds() tells only whether the clipboard still has the text written last; another
  // program's offer it cannot read without fetching (a Wayland clipboard).
  bool tellsOnlyItsOwn = false;
  int busyWrites = 0;  // so many writes meet a clipboard another program holds
  int busyReads = 0;   // so many fetches find the owner not delivering in time
  int writes = 0;
  int fetches = 0;
  int keeps = 0;
  // The texts prepared for the clipboard so far, when the last write was made.
  int preparations = 0;
  // Counts the changes of `content`, whether written or set by a test; a test that copies the
  // same text again calls changed().
  std::uint64_t changes = 0;

  void changed() { ++changes; }
  std::uint64_t sequence() override {
    if (content != contentAtSequence_) changed();
    contentAtSequence_ = content;
    return changes;
  }
  void watch(std::function<void()> notice) override { notice_ = std::move(notice); }
  // What the platform does when another program copies: a change notice.
  void notify() {
    if (notice_) notice_();
  }

  void fetch(std::function<void(Fetched)> done) override {
    ++fetches;
    fetchDone_ = std::move(done);
  }
  void keep(const std::vector<std::string>& names, std::size_t mostBytes,
            std::function<void(KeptFormats)> done) override {
    keptMostBytes = mostBytes;
    ++keeps;
    keepNames_ = names;
    keepDone_ = std::move(done);
  }
  bool fetching() const { return fetchDone_ != nullptr || keepDone_ != nullptr; }
  // The fetch or the keeping under way comes, with what the clipboard holds now.
  void deliverFetch() {
    if (const std::function<void(Fetched)> done = std::exchange(fetchDone_, nullptr)) done(fetched());
    if (const std::function<void(KeptFormats)> done = std::exchange(keepDone_, nullptr)) done(kept());
  }

  void write(std::u16string_view text, PreparedText& prepared, const std::vector<FormatBytes>& beside) override {
    preparations = preparationsMade_;
    if (static_cast<Prepared&>(prepared).text != text) throw Failure(u"préparé pour un autre texte");
    if (failWrites) throw Failure(u"Presse-papiers verrouillé");
    if (busyWrites > 0) {
      --busyWrites;
      throw ClipboardBusy(u"Accès refusé.");
    }
    if (failReadsAfterWrite) failReads = true;
    if (ignoreWrites) return;
    content = std::u16string(text);
    formats.clear();
    ++writes;
    written_ = content;
    if (copyDuringWrite) content = std::exchange(copyDuringWrite, std::nullopt);
    // The other program's copy, when one came, has its own formats.
    if (content != text) return;
    for (const FormatBytes& format : beside) formats[format.name] = format.bytes;
  }
  // The text comes back from its format, every other format beside it.
  void writeFormats(const std::vector<FormatBytes>& all) override {
    if (failWrites) throw Failure(u"Presse-papiers verrouillé");
    if (busyWrites > 0) {
      --busyWrites;
      throw ClipboardBusy(u"Accès refusé.");
    }
    content.reset();
    formats.clear();
    secret = false;
    ++writes;
    for (const FormatBytes& format : all) {
      if (format.name == kTextFormat) {
        content = FromUtf8KeepingBytes(format.bytes);
      } else {
        formats[format.name] = format.bytes;
      }
    }
    written_ = content;
  }
  TextPreparer preparer() const override {
    return [counter = &preparationsMade_](std::u16string_view text) {
      ++*counter;
      auto prepared = std::make_unique<Prepared>();
      prepared->text = text;
      return prepared;
    };
  }
  std::optional<bool> holds(std::u16string_view text) override {
    const std::optional<std::u16string> was = content;
    if (copyAfterCheck) content = std::exchange(copyAfterCheck, std::nullopt);
    if (failReads || (tellsOnlyItsOwn && was != written_)) return std::nullopt;
    return was == text;
  }

 private:
  static constexpr char kTextFormat[] = "text/plain;charset=utf-8";
  struct Prepared : PreparedText {
    std::u16string text;
  };

  std::optional<std::u16string> written_;

  Fetched fetched() {
    if (busyReads > 0) {
      --busyReads;
      return Fetched::Busy(u"");
    }
    if (failReads) return Fetched::Failed(u"Presse-papiers occupé");
    ClipboardSnapshot snapshot;
    snapshot.hasText = content.has_value();
    snapshot.secret = secret;
    if (snapshot.hasText) snapshot.formats.push_back({kTextFormat, std::nullopt, true});
    for (const auto& [name, bytes] : formats) snapshot.formats.push_back({name, bytes.size(), false});
    if (snapshot.hasText && !secret) snapshot.text = *content;
    return Fetched::Of(std::move(snapshot));
  }
  KeptFormats kept() const {
    if (loseFormats) return {.formats = {}, .lost = true};
    KeptFormats kept;
    for (const std::string& name : keepNames_) {
      if (name == kTextFormat && content) {
        // A secret's text is the caller's to leave unread.
        if (secret) return {.formats = {}, .lost = true};
        kept.formats.push_back({name, ToUtf8KeepingBytes(*content)});
        continue;
      }
      const auto found = formats.find(name);
      if (found != formats.end()) kept.formats.push_back({name, found->second});
    }
    return kept;
  }

  std::optional<std::u16string> contentAtSequence_;
  std::function<void()> notice_;
  std::function<void(Fetched)> fetchDone_;
  std::vector<std::string> keepNames_;
  std::function<void(KeptFormats)> keepDone_;
  mutable int preparationsMade_ = 0;
};

// Runs each job when it is given and keeps its end, as a worker's end waits for the event loop:
// finish() delivers the ends, and those of the jobs they start in turn.
class FakeWorker : public Worker {
 public:
  void run(std::function<void()> job, std::function<void()> done) override {
    job();
    waiting_.push_back(std::move(done));
  }
  bool busy() const { return !waiting_.empty(); }
  void finish() {
    while (!waiting_.empty()) {
      const std::function<void()> done = std::move(waiting_.front());
      waiting_.erase(waiting_.begin());
      done();
    }
  }

 private:
  std::vector<std::function<void()>> waiting_;
};

// Keeps what is scheduled until fire(), as the time passes, and what is posted until
// runPosted(), as the event loop runs.
class FakeScheduler : public Scheduler {
 public:
  std::optional<int> delayMs;

  void runAfter(int delay, std::function<void()> callback) override {
    delayMs = delay;
    callback_ = std::move(callback);
  }
  void cancel() override {
    delayMs.reset();
    callback_ = nullptr;
  }
  void post(std::function<void()> callback) override { posted_.push_back(std::move(callback)); }
  bool due() const { return callback_ != nullptr; }
  void fire() {
    const std::function<void()> callback = std::move(callback_);
    cancel();
    if (callback) callback();
  }
  // Runs what was posted, and what that posts in turn.
  void runPosted() {
    while (!posted_.empty()) {
      const std::function<void()> callback = std::move(posted_.front());
      posted_.erase(posted_.begin());
      callback();
    }
  }

 private:
  std::function<void()> callback_;
  std::vector<std::function<void()>> posted_;
};

// The focused program: a text editor, or a terminal, with what the user selected in it. Keys
// act as they would: the copy key puts the selection on the clipboard (after `copyDelayPolls`
// looks at the clipboard, as a program that answers late), the paste key replaces the selection
// with what the clipboard holds once the program reads it (readOffer()).
class FakeFocusedProgram : public FocusedProgram {
 public:
  explicit FakeFocusedProgram(FakeClipboard& clipboard) : clipboard_(&clipboard) {}

  std::u16string document;
  // What is selected in `document`; nothing selected when empty.
  std::u16string selected;
  // The program owns PRIMARY, and its selection can be read without a key.
  bool ownsPrimary = false;
  // The selection is a picture: the copy key puts one on the clipboard.
  bool selectedPicture = false;
  int keysHeldFor = 0;  // so many looks find keys held
  bool keysReleasedBySending = false;
  std::vector<std::string> keys;  // as sent: "copy", "paste", "release"
  std::optional<std::u16string> offered;
  std::vector<std::u16string> told;
  bool failOffer = false;
  bool copyCopiesNothing = false;
  // So many copy keys come with keys the user still holds, which the program reads as another key.
  int copyKeysHeldWith = 0;
  // The key that cannot reach the program ("copy" or "paste"), as one running with higher rights.
  std::string keyRefused;

  // The desktop asks the user before lending its keyboard; answerKeys() is the user's answer.
  bool asksForKeys = false;
  void prepareKeys(std::function<void(std::optional<std::u16string>)> ready) override {
    if (asksForKeys) {
      keysReady_ = std::move(ready);
    } else {
      ready(std::nullopt);
    }
  }
  bool askingForKeys() const { return keysReady_ != nullptr; }
  // Keys the user holds are not seen (keysHeld() cannot tell), as on GNOME's Wayland windows.
  bool keysHeldUnseen = false;
  bool heldKeysUnseen() override { return keysHeldUnseen; }
  void answerKeys(std::optional<std::u16string> problem) { std::exchange(keysReady_, nullptr)(std::move(problem)); }

  std::optional<std::u16string> ownSelection() override {
    if (ownsPrimary && !selected.empty()) return selected;
    return std::nullopt;
  }
  bool keysHeld() override { return keysHeldFor > 0 && keysHeldFor-- > 0; }
  void releaseHeldKeys() override {
    keys.push_back("release");
    keysHeldFor = 0;
    keysReleasedBySending = true;
  }
  void sendCopyKey() override {
    if (keyRefused == "copy") throw Failure(u"Le programme refuse les touches.");
    keys.push_back("copy");
    if (copyKeysHeldWith > 0) {
      --copyKeysHeldWith;
      return;
    }
    if (copyCopiesNothing || (selected.empty() && !selectedPicture)) return;
    clipboard_->formats.clear();
    clipboard_->secret = false;
    if (selectedPicture) {
      clipboard_->content.reset();
      clipboard_->formats["image/png"] = "\x89PNG";
    } else {
      clipboard_->content = selected;
    }
    clipboard_->changed();
  }
  void sendPasteKey() override {
    if (keyRefused == "paste") throw Failure(u"Le programme refuse les touches.");
    keys.push_back("paste");
  }
  void offer(std::u16string_view text, std::function<void()> read) override {
    if (failOffer) throw Failure(u"Le serveur X refuse la sélection.");
    offered = std::u16string(text);
    clipboard_->content = std::u16string(text);
    clipboard_->formats.clear();
    clipboard_->secret = false;
    clipboard_->changed();
    read_ = std::move(read);
  }
  void withdraw() override { read_ = nullptr; }
  void tell(std::u16string_view text) override { told.emplace_back(text); }

  // Runs as the program reads the offer, before the conversion hears of it.
  std::function<void()> readHook;
  bool waitingForRead() const { return read_ != nullptr; }
  // The program reads what the paste key gives it and puts it in place of its selection.
  void readOffer() {
    const std::size_t at = document.find(selected);
    if (at != std::u16string::npos && !selected.empty() && clipboard_->content) {
      document.replace(at, selected.size(), *clipboard_->content);
      selected.clear();
    }
    if (readHook) readHook();
    if (const std::function<void()> read = std::exchange(read_, nullptr)) read();
  }

 private:
  FakeClipboard* clipboard_;
  std::function<void()> read_;
  std::function<void(std::optional<std::u16string>)> keysReady_;
};

struct ShownBox {
  std::u16string prompt;
  MessageIcon icon;
  std::u16string title;
  bool operator==(const ShownBox&) const = default;
};

class FakeForm : public Form {
 public:
  std::u16string Text1;
  std::u16string Tag;
  std::u16string caption = u"&Kill";
  bool asciiChecked = false;
  std::vector<ShownBox> boxes;
  int text1Writes = 0;
  bool text1ReadOnly = false;
  std::function<void()> whileBoxIsOpen;

  std::u16string text1() const override { return Text1; }
  void setText1(std::u16string_view text) override {
    Text1 = text;
    ++text1Writes;
  }
  void setText1ReadOnly(bool readOnly) override { text1ReadOnly = readOnly; }
  std::u16string tag() const override { return Tag; }
  void setTag(std::u16string original) override { Tag = std::move(original); }
  void setCommandCaption(std::u16string_view text) override { caption = text; }
  void setAsciiChecked(bool checked) override { asciiChecked = checked; }
  void messageBox(std::u16string_view prompt, MessageIcon icon, std::u16string_view title) override {
    boxes.push_back({std::u16string(prompt), icon, std::u16string(title)});
    if (whileBoxIsOpen) whileBoxIsOpen();
  }
};

class FakeFrame : public FormFrame {
 public:
  PixelRect outer{.left = 1, .top = 2, .width = 3, .height = 4};
  std::vector<PixelRect> screens{{.left = 0, .top = 0, .width = 1280, .height = 1024}};
  double dpi = 96;
  std::vector<Monitor> displays;
  PixelRect text1;
  int onTopRequests = 0;
  int broughtForward = 0;
  std::optional<std::u16string> date = u"19/05/2002 15:54:19";

  PixelRect outerRect() const override { return outer; }
  void setOuterRect(const PixelRect& rect) override { outer = rect; }
  std::vector<PixelRect> workAreas() const override { return screens; }
  double dotsPerInch() const override { return dpi; }
  std::vector<Monitor> monitors() const override { return displays; }
  void setText1Rect(const PixelRect& rect) override { text1 = rect; }
  void stayOnTop() override { ++onTopRequests; }
  void comeForward() override { ++broughtForward; }
  std::optional<std::u16string> executableDate() const override { return date; }
};

class FakeStore : public SettingsStore {
 public:
  std::map<std::string, std::string> values;
  std::vector<std::string> writtenKeys;
  bool failFlush = false;

  std::optional<std::string> read(const std::string& key) override {
    const auto found = values.find(key);
    return found == values.end() ? std::nullopt : std::optional(found->second);
  }
  void write(const std::string& key, const std::string& value) override {
    values[key] = value;
    writtenKeys.push_back(key);
  }
  void flush() override {
    if (failFlush) throw Failure(u"accès refusé");
  }
};

}  // namespace zumaro::testing
