// What the system calls alone cost: the given number of bytes written to standard output in
// pieces of the given size (512 bytes, as the held output sends them to a file, unless told),
// with nothing formatted and nothing dealt. The bytes are spaces, or those of the given file,
// repeated, for a screen that treats line ends its own way.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static char block[1 << 20];
  std::memset(block, ' ', sizeof block);
  long long left = argc > 1 ? std::atoll(argv[1]) : 0;
  const long long piece =
      std::clamp(argc > 2 ? std::atoll(argv[2]) : 512, 1LL, static_cast<long long>(sizeof block));
  std::size_t filled = sizeof block;
  if (argc > 3) {
    const int file = open(argv[3], O_RDONLY);
    const ssize_t got = file < 0 ? -1 : read(file, block, sizeof block);
    if (got <= 0) {
      return 1;
    }
    filled = static_cast<std::size_t>(got);
  }
  for (std::size_t at = 0; left > 0;) {
    const long long count = std::min({left, piece, static_cast<long long>(filled - at)});
    if (write(STDOUT_FILENO, block + at, static_cast<std::size_t>(count)) != count) {
      return 1;
    }
    left -= count;
    at = (at + static_cast<std::size_t>(count)) % filled;
  }
  return 0;
}
