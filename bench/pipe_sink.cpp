// Reads standard input to its end and keeps nothing, through a pipe widened as zumaro-strip
// widens its own: the least time any filter can take behind `cat file |`.
#include <fcntl.h>
#include <unistd.h>

#include <array>

int main() {
  fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1 << 20);
  static std::array<char, 128 * 1024> buffer;
  while (read(STDIN_FILENO, buffer.data(), buffer.size()) > 0) {
  }
}
