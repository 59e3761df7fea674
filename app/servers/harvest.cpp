#include "app/servers/harvest.h"

#include <algorithm>
#include <array>

#include "app/io/ascii_case.h"

namespace orvandel {

namespace {

constexpr std::string_view kSchemeEnd = "://";

// The address after a link whose "://" ends at `start`: up to the first of '"' and '/', both of
// which must follow.
std::optional<std::string_view> AddressFrom(std::string_view line, size_t start) {
  const size_t quote = line.find('"', start);
  if (quote == std::string_view::npos)
    return std::nullopt;
  const size_t slash = line.find('/', start);
  if (slash == std::string_view::npos)
    return std::nullopt;
  return line.substr(start, std::min(quote, slash) - start);
}

struct LinkScheme {
  std::string_view name;  // lower case, without "://"
  bool tls;               // the entry is written with the scheme, as a TLS entry
};

// Longer names first: "snews" before the "news" marker it ends in.
constexpr std::array<LinkScheme, 3> kUrlSchemes = {{
    {"snews", true},
    {"nntps", true},
    {"nntp", false},
}};

// A byte that may stand in a URL scheme (RFC 3986: letters, digits, "+", "-", ".").
bool IsSchemeByte(char c) {
  const char lower = AsciiLower(c);
  return (lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}

// Whether `scheme` (lower case) stands right before `end` in `line`, in any letter case, and
// begins a scheme there.
bool SchemeEndsAt(std::string_view line, size_t end, std::string_view scheme) {
  if (end < scheme.size())
    return false;
  const size_t begin = end - scheme.size();
  if (!EqualsIgnoringAsciiCase(line.substr(begin, scheme.size()), scheme))
    return false;
  return begin == 0 || !IsSchemeByte(line[begin - 1]);
}

}  // namespace

std::optional<std::string_view> HarvestAddress(std::string_view line) {
  const size_t marker = line.find(kNewsMarker);
  if (marker == std::string_view::npos)
    return std::nullopt;
  return AddressFrom(line, marker + kNewsMarker.size());
}

std::optional<std::string> HarvestEntry(std::string_view line) {
  constexpr std::string_view kMarkerScheme = kNewsMarker.substr(0, kNewsMarker.size() - 3);
  for (size_t end = line.find(kSchemeEnd); end != std::string_view::npos;
       end = line.find(kSchemeEnd, end + 1)) {
    const size_t start = end + kSchemeEnd.size();
    for (const LinkScheme& scheme : kUrlSchemes) {
      if (!SchemeEndsAt(line, end, scheme.name))
        continue;
      const std::optional<std::string_view> address = AddressFrom(line, start);
      if (!address)
        return std::nullopt;
      if (!scheme.tls)
        return std::string(*address);
      return std::string(scheme.name) + std::string(kSchemeEnd) + std::string(*address);
    }
    if (end >= kMarkerScheme.size() &&
        line.substr(end - kMarkerScheme.size(), kMarkerScheme.size()) == kMarkerScheme) {
      const std::optional<std::string_view> address = AddressFrom(line, start);
      return address ? std::optional<std::string>(*address) : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace orvandel
