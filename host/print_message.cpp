/*
 * Fetches a string-table text into a stack buffer and writes exactly the returned length, so
 * percent signs in it stay plain text.
 */
#include "host/print_message.h"

#include <cstdio>

void PrintMessage(UINT id) {
  char text[512];
  const int length = LoadStringA(GetModuleHandleA(nullptr), id, text, 512);
  if (length > 0)
    std::fwrite(text, 1, static_cast<size_t>(length), stdout);
}
