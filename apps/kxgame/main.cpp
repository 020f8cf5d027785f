// The game executable. Placeholder until the scene flow lands.
#include <cstdio>
int main() {
  std::puts("kxgame");
  return 0;
}
