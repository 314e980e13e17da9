#include <cstdio>
int main() { std::puts("citybus"); return 0; }
