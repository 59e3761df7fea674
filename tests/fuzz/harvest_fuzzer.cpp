// libFuzzer target: a web page as the finder reads it. The page's bytes arrive in pieces of any
// sizes; its lines (with a small line limit here, so that skipping is reached) must be those of
// the line rule less the ones beyond the limit, and each line's address must follow the harvest
// rule: the text after the first "news://" up to the first '"' or '/', both present after it,
// and its entry that address unless the line holds a link of another scheme.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/io/lines_file.h"
#include "app/servers/harvest.h"
#include "app/servers/page_lines.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using orvandel::fuzz::Check;

void CheckHarvest(std::string_view line) {
  const std::optional<std::string_view> address = orvandel::HarvestAddress(line);
  const size_t marker = line.find(orvandel::kNewsMarker);
  if (marker == std::string_view::npos) {
    Check(!address, "an address from a line without the marker");
    return;
  }
  const size_t start = marker + orvandel::kNewsMarker.size();
  const bool both_follow = line.find('"', start) != std::string_view::npos &&
                           line.find('/', start) != std::string_view::npos;
  Check(address.has_value() == both_follow, "an address without both end characters");
  if (!address)
    return;
  Check(address->data() == line.data() + start, "the address does not start after the marker");
  Check(address->find_first_of("\"/") == std::string_view::npos, "an end character inside");
  const size_t end = start + address->size();
  Check(line[end] == '"' || line[end] == '/', "the address does not stop at an end character");
}

// The entry a line offers: on a line without a link of another scheme, HarvestAddress's address
// byte for byte; otherwise an address without end characters, written after its scheme when that
// is a TLS one.
void CheckEntry(std::string_view line) {
  const std::optional<std::string> entry = orvandel::HarvestEntry(line);
  std::string lowered(line);
  for (char& c : lowered)
    c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  const bool other_schemes = lowered.find("nntp://") != std::string::npos ||
                             lowered.find("nntps://") != std::string::npos ||
                             lowered.find("snews://") != std::string::npos;
  if (!other_schemes) {
    const std::optional<std::string_view> address = orvandel::HarvestAddress(line);
    Check(entry == (address ? std::optional<std::string>(*address) : std::nullopt),
          "a line of news links only offers another entry than its address");
    return;
  }
  if (!entry)
    return;
  std::string_view address = *entry;
  for (const std::string_view tls : {"snews://", "nntps://"}) {
    if (address.starts_with(tls))
      address.remove_prefix(tls.size());
  }
  Check(address.find_first_of("\"/") == std::string_view::npos, "an end character inside");
  Check(line.find(address) != std::string_view::npos, "an address that is not on the line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvandel::fuzz::FuzzInput input(data, size);
  const size_t limit = input.TakeInRange(0, 64);
  std::vector<size_t> pieces;
  for (int i = 0; i < 4; ++i)
    pieces.push_back(input.TakeInRange(1, 80));
  const std::string page = input.Rest();

  std::vector<std::string> expected;
  for (std::string& line : orvandel::SplitLines(page)) {
    if (line.size() <= limit)
      expected.push_back(std::move(line));
  }
  orvandel::PageLines lines(limit);
  std::vector<std::string> got;
  auto sink = [&got](std::string_view line) {
    CheckHarvest(line);
    CheckEntry(line);
    got.emplace_back(line);
  };
  for (size_t at = 0, i = 0; at < page.size(); ++i) {
    const size_t piece = pieces[i % pieces.size()];
    lines.Feed(std::string_view(page).substr(at, piece), sink);
    at += piece;
  }
  lines.Finish(sink);
  Check(got == expected, "the page's lines differ from the line rule's");
  CheckHarvest(page);  // the whole input as one line, far beyond any limit
  CheckEntry(page);
  return 0;
}
