// What the system calls alone cost: the given number of bytes written to standard output in
// 512-byte writes, as the held output sends them, with nothing formatted and nothing dealt.
#include <cstdlib>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv) {
  static char block[512];
  std::memset(block, ' ', sizeof block);
  long long left = argc > 1 ? std::atoll(argv[1]) : 0;
  while (left > 0) {
    const long long piece = left < 512 ? left : 512;
    if (write(STDOUT_FILENO, block, static_cast<std::size_t>(piece)) != piece) {
      return 1;
    }
    left -= piece;
  }
  return 0;
}
