// The clipboard contract (contract/clipboard_contract.h) on the Windows clipboard, and what only
// it does with the formats beside the text, run under Wine: another program is a thread with a
// window of its own.
#include "contract/clipboard_contract.h"

#include <windows.h>
// After windows.h, which it needs: DROPFILES.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win32/other_program.h"
#include "window/win32/win32_clipboard.h"

namespace zumaro::win32 {
namespace {

using namespace zumaro::win32::testing;
using namespace std::string_literals;

// The format another program means by `name`: a CF_ constant, or a registered name.
UINT FormatOf(const std::string& name) {
  if (name == "CF_UNICODETEXT") return CF_UNICODETEXT;
  if (name == "CF_TEXT") return CF_TEXT;
  if (name == "CF_DIB") return CF_DIB;
  if (name == "CF_DIBV5") return CF_DIBV5;
  if (name == "CF_HDROP") return CF_HDROP;
  const int size = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), size);
  return RegisterClipboardFormatW(wide.c_str());
}

class Win32Session {
 public:
  static constexpr char kName[] = "Win32";
  static constexpr char kText[] = "CF_UNICODETEXT";
  static constexpr char kHtml[] = "HTML Format";
  static constexpr char kPicture[] = "CF_DIB";
  static constexpr bool kBlocksRoundedUp = true;

  static bool Available() { return true; }
  static std::string TextBytes(std::u16string_view text) { return UnicodeText(text).bytes; }
  static std::string PictureBytes() { return DibBytes(160, 120); }
  static zumaro::testing::Offer SecretMark() {
    const DWORD excluded = 1;
    return {"ExcludeClipboardContentFromMonitorProcessing",
            std::string(reinterpret_cast<const char*>(&excluded), sizeof(excluded))};
  }

  ClipboardAdapter& adapter() { return clipboard_; }
  bool await(const std::function<bool()>& done) { return Pump(done); }
  void copy(const zumaro::testing::Offers& offers) {
    std::vector<Offer> made;
    for (const auto& [name, bytes] : offers) made.push_back({FormatOf(name), bytes});
    Copy(made);
  }
  std::string paste(const std::string& format) { return Paste(FormatOf(format)).value_or("<not pasted>"); }

 private:
  Win32Clipboard clipboard_{GetModuleHandleW(nullptr)};
};

}  // namespace
}  // namespace zumaro::win32

namespace zumaro::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(Windows, ClipboardContract, win32::Win32Session, HarnessNames);
}  // namespace zumaro::testing

namespace zumaro::win32 {
namespace {

// What only the Windows clipboard does: the text formats Windows makes of each other, the
// handle formats, and the formats handed over as global memory.
class Win32ClipboardContract : public zumaro::testing::ClipboardContract<Win32Session> {
 protected:
  // The names of the formats listed that do not carry the text, as the core asks to keep them.
  std::vector<std::string> besideText() {
    const Fetched fetched = fetch();
    std::vector<std::string> names;
    if (!fetched.snapshot) {
      ADD_FAILURE() << Narrow(fetched.failure);
      return names;
    }
    for (const ClipboardFormat& format : fetched.snapshot->formats) {
      if (!format.text) names.push_back(format.name);
    }
    return names;
  }

  static std::vector<std::string> NamesOf(const KeptFormats& kept) {
    std::vector<std::string> names;
    for (const FormatBytes& format : kept.formats) names.push_back(format.name);
    return names;
  }

  static bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
};

TEST_F(Win32ClipboardContract, EveryFormatWindowsMakesOfTheTextCarriesIt) {
  const std::vector<Offer> copies = {UnicodeText(u"Élève"), {CF_TEXT, std::string("Eleve", 6)}};
  for (const Offer& copied : copies) {
    SCOPED_TRACE(copied.format);
    Copy({copied});
    const Fetched fetched = fetch();
    ASSERT_TRUE(fetched.snapshot.has_value());
    EXPECT_TRUE(fetched.snapshot->hasText);
    for (const char* name : {"CF_UNICODETEXT", "CF_TEXT", "CF_OEMTEXT", "CF_LOCALE"}) {
      const ClipboardFormat* listed = Listed(*fetched.snapshot, name);
      ASSERT_NE(listed, nullptr) << name << " is not listed";
      EXPECT_TRUE(listed->text) << name;
    }
  }
}

// Every format handed over as global memory comes back under its own, a registered one under its
// name, whatever its name is written in.
TEST_F(Win32ClipboardContract, FormatsHandedOverAsMemoryComeBackUnderTheirOwn) {
  std::string drop(sizeof(DROPFILES), '\0');
  DROPFILES files{};
  files.pFiles = sizeof(DROPFILES);
  files.fWide = TRUE;
  std::memcpy(drop.data(), &files, sizeof(files));
  const std::u16string paths = u"C:\\Élève\\noël.txt\0C:\\été.doc\0\0"s;
  drop.append(reinterpret_cast<const char*>(paths.data()), paths.size() * sizeof(char16_t));
  std::string v5 = DibBytes(3, 2);
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = 3;
  header.bV5Height = 2;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_RGB;
  v5.replace(0, sizeof(BITMAPINFOHEADER), reinterpret_cast<const char*>(&header), sizeof(header));
  struct Case {
    std::string name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"HTML Format", "Version:0.9\r\nStartHTML:0\r\n<b>\xC3\x89l\xC3\xA8ve</b>"},
      {"Rich Text Format", "{\\rtf1 \\b \\'c9l\\'e8ve}"},
      {"CF_HDROP", drop},
      {"CF_DIBV5", v5},
      {"Zumaro essai \xC3\xA9t\xC3\xA9", std::string("\0\x01\xFF octets", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const zumaro::testing::Offers offers = {{"CF_UNICODETEXT", Win32Session::TextBytes(u"Élève")}, {c.name, c.bytes}};
    copy(offers);
    const std::vector<std::string> names = besideText();
    ASSERT_TRUE(Has(names, c.name)) << "not listed";
    const KeptFormats kept = keep(names, std::size_t{64} << 20);
    ASSERT_FALSE(kept.lost);
    const std::vector<FormatBytes> asOffered = AsOffered(kept.formats, offers);
    const auto found = std::find_if(asOffered.begin(), asOffered.end(),
                                    [&](const FormatBytes& format) { return format.name == c.name; });
    ASSERT_NE(found, asOffered.end()) << "not kept";
    EXPECT_EQ(found->bytes, c.bytes);

    const std::unique_ptr<PreparedText> prepared = adapter().preparer()(u"Élève");
    adapter().write(u"Élève", *prepared, kept.formats);
    EXPECT_EQ(pasted(c.name, c.bytes), c.bytes);
    EXPECT_EQ(pasted("CF_UNICODETEXT", offers[0].second), offers[0].second);
  }
}

// A bitmap is a handle: what is kept is the CF_DIB Windows makes of it, and Windows makes the
// bitmap again from that.
TEST_F(Win32ClipboardContract, ABitmapIsKeptAsTheDibWindowsMakesOfIt) {
  const std::vector<DWORD> pixels = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0, 0x00808080, 0x00123456, 0};
  const HBITMAP bitmap = CreateBitmap(4, 2, 1, 32, pixels.data());
  ASSERT_NE(bitmap, nullptr);
  const HGLOBAL text = InGlobalMemory(Win32Session::TextBytes(u"image"));
  ASSERT_NE(text, nullptr);
  const int before = notices_;
  const std::vector<bool> taken = CopyHandles({{CF_BITMAP, bitmap}, {CF_UNICODETEXT, text}});
  if (!taken[0]) DeleteObject(bitmap);
  if (!taken[1]) GlobalFree(text);
  ASSERT_TRUE(taken[0] && taken[1]);
  ASSERT_TRUE(Pump([&] { return notices_ > before; }));

  const std::vector<std::string> names = besideText();
  ASSERT_TRUE(Has(names, "CF_DIB")) << "the bitmap's CF_DIB is not listed";
  const KeptFormats kept = keep(names, std::size_t{64} << 20);
  ASSERT_FALSE(kept.lost);
  EXPECT_FALSE(Has(NamesOf(kept), "CF_BITMAP"));
  const auto dib = std::find_if(kept.formats.begin(), kept.formats.end(),
                                [](const FormatBytes& format) { return format.name == "CF_DIB"; });
  ASSERT_NE(dib, kept.formats.end());
  BITMAPINFOHEADER header{};
  ASSERT_GE(dib->bytes.size(), sizeof(header));
  std::memcpy(&header, dib->bytes.data(), sizeof(header));
  EXPECT_EQ(header.biWidth, 4);
  EXPECT_EQ(std::abs(header.biHeight), 2);

  const std::unique_ptr<PreparedText> prepared = adapter().preparer()(u"image");
  adapter().write(u"image", *prepared, kept.formats);
  EXPECT_EQ(pasted("CF_DIB", dib->bytes), dib->bytes);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP)) << "Windows makes the bitmap again";
}

// Handle formats, private ones and OLE's bookkeeping mean nothing once their program no longer
// owns the clipboard: left out, and nothing is told lost for them.
TEST_F(Win32ClipboardContract, FormatsOnlyTheirProgramReadsAreLeftOutAndNothingIsLost) {
  struct Case {
    const char* what;
    UINT format;
    const char* name;
    std::function<HANDLE()> make;
    std::function<void(HANDLE)> free;
  };
  const auto memory = [] { return InGlobalMemory("privé"); };
  const auto freeMemory = [](HANDLE handle) { GlobalFree(handle); };
  const std::vector<Case> cases = {
      {"a palette", CF_PALETTE, "CF_PALETTE",
       [] {
         LOGPALETTE palette{0x300, 1, {{1, 2, 3, 0}}};
         return static_cast<HANDLE>(CreatePalette(&palette));
       },
       [](HANDLE handle) { DeleteObject(handle); }},
      {"an enhanced metafile", CF_ENHMETAFILE, "CF_ENHMETAFILE",
       [] {
         const HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
         Rectangle(dc, 0, 0, 10, 10);
         return static_cast<HANDLE>(CloseEnhMetaFile(dc));
       },
       [](HANDLE handle) { DeleteEnhMetaFile(static_cast<HENHMETAFILE>(handle)); }},
      {"a private format", CF_PRIVATEFIRST, "CF_PRIVATEFIRST+0", memory, freeMemory},
      {"OLE's data object", RegisterClipboardFormatW(L"DataObject"), "DataObject", memory, freeMemory},
      {"OLE's private data", RegisterClipboardFormatW(L"Ole Private Data"), "Ole Private Data", memory, freeMemory},
  };
  const std::string html = "<b>gras</b>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::pair<UINT, HANDLE>> handles = {
        {CF_UNICODETEXT, InGlobalMemory(Win32Session::TextBytes(u"gras"))},
        {RegisterClipboardFormatW(L"HTML Format"), InGlobalMemory(html)},
        {c.format, c.make()}};
    const int before = notices_;
    const std::vector<bool> taken = CopyHandles(handles);
    if (!taken[0]) GlobalFree(handles[0].second);
    if (!taken[1]) GlobalFree(handles[1].second);
    if (!taken[2]) c.free(handles[2].second);
    ASSERT_TRUE(taken[0] && taken[1] && taken[2]);
    ASSERT_TRUE(Pump([&] { return notices_ > before; }));

    const std::vector<std::string> names = besideText();
    ASSERT_TRUE(Has(names, c.name)) << "not listed";
    const KeptFormats kept = keep(names, std::size_t{64} << 20);
    EXPECT_FALSE(kept.lost);
    EXPECT_EQ(NamesOf(kept), std::vector<std::string>{"HTML Format"}) << "listed: " << ::testing::PrintToString(names);
  }
}

}  // namespace
}  // namespace zumaro::win32
