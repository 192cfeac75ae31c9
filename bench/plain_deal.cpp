// The experiment written the plain way, for comparison: the straightforward loops, and printf
// and scanf with the standard library's default buffering. It stops at the end of the input.
#include <cstdio>

int main() {
  int deck[100000];
  int m = 0;
  int n = 0;
  for (;;) {
    std::printf("Ctrl+C\x82\xC5\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\n");
    std::printf("\x83\x4A\x81\x5B\x83\x68\x96\x87\x90\x94\x81\x46m = ");
    if (std::scanf("%d", &m) != 1) {
      return 0;
    }
    std::printf("\x8E\x8E\x8D\x73\x89\xF1\x90\x94\x81\x46n = ");
    if (std::scanf("%d", &n) != 1) {
      return 0;
    }
    std::printf("\x8E\x8E\x8D\x73\x91\x4F\x81\x46\n");
    for (int i = 0; i < m; i++) {
      deck[i] = i + 1;
      std::printf("%5d", deck[i]);
    }
    for (int k = 0; k < n; k++) {
      std::printf("\n%d\x89\xF1\x96\xDA:\n", k + 1);
      for (int i = 1; i < m; i++) {
        const int card = deck[i];
        for (int j = i; j < m - 1; j++) {
          deck[j] = deck[j + 1];
        }
        deck[m - 1] = card;
      }
      for (int i = 0; i < m / 2; i++) {
        const int card = deck[i];
        deck[i] = deck[m - 1 - i];
        deck[m - 1 - i] = card;
      }
      for (int i = 0; i < m; i++) {
        std::printf("%5d", deck[i]);
      }
    }
    std::printf("\n");
  }
}
