// libFuzzer target: the listing a server sends after NEWGROUPS, line by line up to its dot
// line: each line's words, and the name discovery takes from it (its first word; a blank line
// ends the server's listing).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/io/words.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orvandel::fuzz::Check;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> names;
  for (const std::string& line : orvandel::fuzz::InputLines(input)) {
    if (line == ".")
      break;
    const std::vector<std::string_view> words = orvandel::SplitWords(line);
    orvandel::fuzz::CheckBlankSplit(line, words);
    if (words.empty()) {
      Check(line.find_first_not_of(' ') == std::string::npos, "a line with bytes gave no word");
      break;
    }
    names.emplace_back(words[0]);
    Check(line.compare(line.find_first_not_of(' '), names.back().size(), names.back()) == 0,
          "the name is not the line's first word");
  }
  return 0;
}
