// zumaro-strip: folds the accented letters of UTF-8 text from files or standard input.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "folding/utf8_stream_folder.h"
#include "zumaro_version.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#elif defined(__linux__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr std::string_view kProgram = "zumaro-strip";

constexpr std::string_view kUsage =
    "Usage: zumaro-strip [--ascii] [FILE]...\n"
    "Write each FILE to standard output with its accented letters replaced by plain ones\n"
    "(É becomes E, æ becomes ae, ø becomes 0, ...). Every other byte is copied unchanged.\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "      --ascii    mail-safe text: also make plain ASCII of what has a plain form\n"
    "                 (’ becomes ', « » become \", œ becomes oe, € becomes EUR, ł becomes l, ...);\n"
    "                 Greek, Cyrillic, emoji and the like stay as they are\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status: 0 if every file was folded, 1 if a file could not be read or the output\n"
    "could not be written, 2 for a wrong option.\n";

void Complain(const std::string& what) { std::fprintf(stderr, "%s: %s\n", kProgram.data(), what.c_str()); }

struct WriteFailed {};

void Write(std::string_view bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) throw WriteFailed{};
}

// Folds one input to standard output; false when it could not be read to its end.
bool FoldFile(const std::string& name, zumaro::Utf8StreamFolder& folder) {
  const bool isStdin = name == "-";
  std::FILE* file = isStdin ? stdin : std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    Complain("cannot open '" + name + "': " + std::strerror(errno));
    return false;
  }
  int readError = 0;
  for (;;) {
    const std::size_t count = std::fread(folder.readBuffer(), 1, folder.readCapacity(), file);
    if (std::ferror(file)) readError = errno != 0 ? errno : EIO;
    Write(folder.fold(count));
    if (count < folder.readCapacity()) break;
  }
  Write(folder.finish());
  const bool readWell = readError == 0;
  if (!readWell) {
    Complain("cannot read '" + (isStdin ? std::string("standard input") : name) + "': " + std::strerror(readError));
  }
  if (isStdin) {
    std::clearerr(stdin);
  } else {
    std::fclose(file);
  }
  return readWell;
}

#if defined(__linux__)
// Linux pipes hold 64 KiB unless asked for more: with 1 MiB (what a user may ask for by
// default) each side moves larger pieces per wake-up, and a large text goes through twice as
// fast. A pipe that stays small only costs time.
void WidenIfPipe(int fd) {
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}
#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::vector<std::string> files;
  zumaro::Folding folding = zumaro::Folding::AccentTable;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--ascii") {
      folding = zumaro::Folding::Ascii;
    } else if (argument == "--help") {
      std::fputs(kUsage.data(), stdout);
      return 0;
    } else if (argument == "--version") {
      std::printf("%s %s\n", kProgram.data(), zumaro::version::kText);
      return 0;
    } else {
      Complain("unknown option '" + argument + "'\nTry 'zumaro-strip --help' for more information.");
      return 2;
    }
  }
  if (files.empty()) files.emplace_back("-");
#if defined(__linux__)
  WidenIfPipe(STDIN_FILENO);
  WidenIfPipe(STDOUT_FILENO);
#endif

  zumaro::Utf8StreamFolder folder(128 * 1024, folding);
  bool allRead = true;
  try {
    for (const std::string& name : files) allRead = FoldFile(name, folder) && allRead;
    if (std::fflush(stdout) != 0) throw WriteFailed{};
  } catch (const WriteFailed&) {
    Complain(std::string("cannot write to standard output: ") + std::strerror(errno));
    return 1;
  }
  return allRead ? 0 : 1;
}
