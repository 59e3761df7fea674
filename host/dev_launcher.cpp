// Starts the application module with the command-line arguments after the program name.
#include <cstdio>
#include <string>
#include <vector>

#include "app/shell/entry.h"

int main(int argc, char** argv) {
  std::vector<std::u16string> texts;
  for (int i = 1; i < argc; ++i) {
    std::u16string text;
    for (const char* c = argv[i]; *c != '\0'; ++c) text.push_back(static_cast<unsigned char>(*c));
    texts.push_back(std::move(text));
  }
  std::vector<const char16_t*> pointers;
  for (const auto& text : texts) pointers.push_back(text.c_str());
  const int status = orvandel_main(static_cast<int>(pointers.size()), pointers.data());
  // Qt's platform plugins sometimes abort in their destructors after the Qt thread has ended.
  std::fflush(stdout);
  std::_Exit(status < 0 ? 1 : 0);
}
