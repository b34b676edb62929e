// Pictor program entry (placeholder until the command line lands).
#include <cstdio>
int main() {
  std::puts("Pictor 6.10: the window is not built yet.");
  return 0;
}
