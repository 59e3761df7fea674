#include "app/io/server_entry.h"

#include <array>

#include "app/io/ascii_case.h"
#include "app/io/host_name.h"

namespace orvandel {

namespace {

struct Scheme {
  std::string_view prefix;  // with "://"
  bool tls;                 // the scheme names NNTP over TLS
};

constexpr std::array<Scheme, 4> kSchemes = {{
    {"news://", false},
    {"nntp://", false},
    {"nntps://", true},
    {"snews://", true},
}};

// A port in decimal digits, 1 to 65535 (leading zeros allowed).
std::optional<uint16_t> ParsePort(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    if (value > 65535)
      return std::nullopt;
  }
  if (value == 0)
    return std::nullopt;
  return static_cast<uint16_t>(value);
}

// The inside of brackets: an IPv6 literal, a "%" (its zone's) written "%25" as in a URL, or
// left alone.
std::optional<std::string> BracketedHost(std::string_view inside) {
  std::string host;
  for (size_t i = 0; i < inside.size(); ++i) {
    host += inside[i];
    if (inside.substr(i, 3) == "%25")
      i += 2;
  }
  if (host.find(':') == std::string::npos || !CouldNameAHost(host))
    return std::nullopt;
  return host;
}

// host, host:port, [v6] or [v6]:port; `bare_v6` lets more than one colon mean a bare IPv6
// literal (the whole text is the host), as server lists have always had them.
std::optional<ServerEntry> ParseAuthority(std::string_view text, uint16_t default_port,
                                          bool bare_v6) {
  ServerEntry entry;
  entry.port = default_port;
  std::string_view port_text;
  bool has_port = false;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos)
      return std::nullopt;
    std::optional<std::string> host = BracketedHost(text.substr(1, close - 1));
    if (!host)
      return std::nullopt;
    entry.host = std::move(*host);
    const std::string_view after = text.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':')
        return std::nullopt;
      port_text = after.substr(1);
      has_port = true;
    }
  } else {
    const size_t colon = text.find(':');
    const bool one_colon =
        colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos;
    if (one_colon) {
      entry.host = std::string(text.substr(0, colon));
      port_text = text.substr(colon + 1);
      has_port = true;
    } else if (colon == std::string_view::npos || bare_v6) {
      entry.host = std::string(text);
    } else {
      return std::nullopt;  // an IPv6 literal in a URL needs its brackets
    }
    if (!CouldNameAHost(entry.host))
      return std::nullopt;
  }
  if (has_port) {
    const std::optional<uint16_t> port = ParsePort(port_text);
    if (!port)
      return std::nullopt;
    entry.port = *port;
  }
  return entry;
}

}  // namespace

std::optional<ServerEntry> ParseServerEntry(std::string_view entry, uint16_t plain_port) {
  for (const Scheme& scheme : kSchemes) {
    if (!StartsWithIgnoringAsciiCase(entry, scheme.prefix))
      continue;
    std::string_view authority = entry.substr(scheme.prefix.size());
    if (!authority.empty() && authority.back() == '/')
      authority.remove_suffix(1);  // the server's own address, as a report links it
    std::optional<ServerEntry> parsed =
        ParseAuthority(authority, scheme.tls ? kNntpsPort : plain_port, false);
    if (parsed)
      parsed->tls = scheme.tls || parsed->port == kNntpsPort;
    return parsed;
  }
  std::optional<ServerEntry> parsed = ParseAuthority(entry, plain_port, true);
  if (parsed)
    parsed->tls = parsed->port == kNntpsPort;
  return parsed;
}

}  // namespace orvandel
